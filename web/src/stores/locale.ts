// The interface language, stored per device and applied to the document root
// (`lang` and `dir`) so that text direction and layout follow it.
import { defineStore } from 'pinia'
import { readLocal, writeLocal } from '@/platform/storage'
import { DEFAULT_LOCALE, loadLocaleMessages, setI18nLocale, t, type MessageArgs } from '@/plugins/i18n'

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

    /** Switch language; its catalogue is fetched first when it is not loaded yet. */
    async setLocale(code: string) {
      this.current = code
      writeLocal(STORAGE_KEY, code)
      await this._apply(code)
    },

    toggleLocale() {
      return this.setLocale(this.current === 'en' ? 'fa' : 'en')
    },

    async _apply(code: string) {
      await loadLocaleMessages(code).catch((error) => {
        // Without the catalogue the texts stay in the language they were in.
        console.warn('language catalogue failed to load', error)
      })
      // A later choice made while this catalogue was loading wins.
      if (this.current !== code) return
      setI18nLocale(code)
      this.applyDirection()
    },

    applyDirection() {
      if (typeof document === 'undefined') return
      const root = document.documentElement
      root.setAttribute('dir', this.isRTL ? 'rtl' : 'ltr')
      root.setAttribute('lang', this.current)
    },

    /** Apply the stored language at boot, once its catalogue is present. */
    async initialize() {
      await this._apply(this.current)
    },
  },
})
