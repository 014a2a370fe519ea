// The interface language, stored per device and applied to the document root
// (`lang` and `dir`) so that text direction and layout follow it.
import { defineStore } from 'pinia'
import { readLocal, writeLocal } from '@/platform/storage'
import { DEFAULT_LOCALE, setI18nLocale, t, type MessageArgs } from '@/plugins/i18n'

const STORAGE_KEY = 'locale'

export const useLocaleStore = defineStore('locale', {
  state: () => ({
    current: readLocal(STORAGE_KEY) || DEFAULT_LOCALE,
  }),

  getters: {
    locale: (state): string => state.current,
    isRTL: (state): boolean => state.current === 'fa',
    isLTR: (state): boolean => state.current === 'en',
  },

  actions: {
    /** The translator, always in the current language. */
    t(key: string, args?: MessageArgs): string {
      return t(key, args)
    },

    setLocale(code: string) {
      this.current = code
      setI18nLocale(code)
      writeLocal(STORAGE_KEY, code)
      this.applyDirection()
    },

    toggleLocale() {
      this.setLocale(this.current === 'en' ? 'fa' : 'en')
    },

    applyDirection() {
      if (typeof document === 'undefined') return
      const root = document.documentElement
      root.setAttribute('dir', this.isRTL ? 'rtl' : 'ltr')
      root.setAttribute('lang', this.current)
    },

    initialize() {
      setI18nLocale(this.current)
      this.applyDirection()
    },
  },
})
