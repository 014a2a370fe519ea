// The light or dark look, stored per device. Every dark style keys off the
// class `dark` on the document root.
import { defineStore } from 'pinia'

const STORAGE_KEY = 'theme'
const DEFAULT_THEME = 'light'

function readStoredTheme(): string {
  try {
    const stored = globalThis.localStorage?.getItem(STORAGE_KEY)
    return stored ? stored : DEFAULT_THEME
  } catch {
    return DEFAULT_THEME
  }
}

function writeStoredTheme(value: string): void {
  try {
    globalThis.localStorage?.setItem(STORAGE_KEY, value)
  } catch {
    // Storage full or blocked: the choice still holds until the page closes.
  }
}

export const useThemeStore = defineStore('theme', {
  state: () => ({
    current: readStoredTheme(),
  }),

  getters: {
    isDark: (state): boolean => state.current === 'dark',
    isLight: (state): boolean => state.current === 'light',
    theme: (state): string => state.current,
  },

  actions: {
    setTheme(value: string) {
      this.current = value
      writeStoredTheme(value)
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
