import { afterEach, describe, expect, it, vi } from 'vitest'
import { createApp, defineComponent, h } from 'vue'
import { currentLocale, hasMessage, i18n, install, setI18nLocale, t } from './i18n'

afterEach(() => setI18nLocale('fa'))

describe('translator', () => {
  it('starts in Persian and fills named placeholders', () => {
    expect(currentLocale()).toBe('fa')
    expect(t('nav.home')).toBe('خانه')
    expect(t('auth.resendIn', { seconds: 30 })).toBe('ارسال مجدد تا 30 ثانیه')
    setI18nLocale('en')
    expect(t('auth.codeSentPhone', { phone: '09121234567' })).toBe('Code sent to 09121234567')
  })

  it('falls back to English, then to the key itself', () => {
    i18n.global.mergeLocaleMessage('en', { probe: { englishOnly: 'Only in English' } })
    expect(t('probe.englishOnly')).toBe('Only in English')
    expect(hasMessage('probe.englishOnly')).toBe(true)
    expect(t('nav.noSuchRoute')).toBe('nav.noSuchRoute')
    expect(hasMessage('nav.noSuchRoute')).toBe(false)
  })

  it('reads English for a language without a catalogue', () => {
    setI18nLocale('de')
    expect(currentLocale()).toBe('de')
    expect(t('common.cancel')).toBe('Cancel')
  })

  it('gives templates $t in the current language once installed', () => {
    const root = document.createElement('div')
    const app = createApp(
      defineComponent({
        render() {
          return h('p', this.$t('common.back'))
        },
      }),
    )
    install(app)
    app.mount(root)
    expect(root.textContent).toBe('بازگشت')
    app.unmount()
  })
})

describe('catalogue loading', () => {
  it('starts with Persian only and fetches English when a language needs it', async () => {
    vi.resetModules()
    const fresh = await import('./i18n')
    expect(fresh.i18n.global.availableLocales).toEqual(['fa'])
    await fresh.loadLocaleMessages('fa')
    expect(fresh.i18n.global.availableLocales).toEqual(['fa'])
    await fresh.loadLocaleMessages('de')
    expect([...fresh.i18n.global.availableLocales].sort()).toEqual(['en', 'fa'])
    fresh.setI18nLocale('de')
    expect(fresh.t('nav.wallet')).toBe('Wallet')
  })
})
