// The light or dark look, stored per device. Every dark style keys off the
// class `dark` on the document root.
import { defineStore } from 'pinia'
import { readLocal, writeLocal } from '@/platform/storage'

const STORAGE_KEY = 'theme'
const DEFAULT_THEME = 'light'

export const useThemeStore = defineStore('theme', {
  state: () => ({
    current: readLocal(STORAGE_KEY) || DEFAULT_THEME,
  }),

  getters: {
    isDark: (state): boolean => state.current === 'dark',
    isLight: (state): boolean => state.current === 'light',
    theme: (state): string => state.current,
  },

  actions: {
    setTheme(value: string) {
      this.current = value
      writeLocal(STORAGE_KEY, value)
      this.applyTheme()
    },

    toggleTheme() {
      this.setTheme(this.current === 'light' ? 'dark' : 'light')
    },

    applyTheme() {
      if (typeof document === 'undefined') return
      document.documentElement.classList.toggle('dark', this.isDark)
    },

    initialize() {
      this.applyTheme()
    },
  },
})
