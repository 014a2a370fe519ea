// The interface language, stored per device and applied to the document root
// (`lang` and `dir`) so that text direction and layout follow it.
import { defineStore } from 'pinia'
import { DEFAULT_LOCALE, setI18nLocale, t, type MessageArgs } from '@/plugins/i18n'

const STORAGE_KEY = 'locale'

function readStoredLocale(): string {
  try {
    const stored = globalThis.localStorage?.getItem(STORAGE_KEY)
    return stored ? stored : DEFAULT_LOCALE
  } catch {
    return DEFAULT_LOCALE
  }
}

function writeStoredLocale(code: string): void {
  try {
    globalThis.localStorage?.setItem(STORAGE_KEY, code)
  } catch {
    // Storage full or blocked: the choice still holds until the page closes.
  }
}

export const useLocaleStore = defineStore('locale', {
  state: () => ({
    current: readStoredLocale(),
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
      writeStoredLocale(code)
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
