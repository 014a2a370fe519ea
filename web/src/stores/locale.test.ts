import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { currentLocale, setI18nLocale, t } from '@/plugins/i18n'
import { freshPinia } from '@/testing/session'
import { useLocaleStore } from './locale'

const root = document.documentElement

beforeEach(() => {
  localStorage.clear()
  root.removeAttribute('lang')
  root.removeAttribute('dir')
  setI18nLocale('fa')
  freshPinia()
})

afterEach(() => vi.unstubAllGlobals())

describe('locale store', () => {
  it.each([
    // stored value, current, isRTL, isLTR, dir, toggled to
    [null, 'fa', true, false, 'rtl', 'en'],
    ['', 'fa', true, false, 'rtl', 'en'],
    ['fa', 'fa', true, false, 'rtl', 'en'],
    ['en', 'en', false, true, 'ltr', 'fa'],
    ['de', 'de', false, false, 'ltr', 'en'],
  ])(
    'stored %j: %s, rtl %s, ltr %s, dir %s, toggles to %s',
    async (stored, current, rtl, ltr, dir, toggled) => {
      if (stored !== null) localStorage.setItem('locale', stored)
      const store = useLocaleStore()
      expect([store.current, store.locale, store.isRTL, store.isLTR]).toEqual([current, current, rtl, ltr])

      await store.initialize()
      expect(currentLocale()).toBe(current)
      expect([root.getAttribute('lang'), root.getAttribute('dir')]).toEqual([current, dir])

      await store.toggleLocale()
      expect(store.current).toBe(toggled)
      expect(localStorage.getItem('locale')).toBe(toggled)
      expect(root.getAttribute('lang')).toBe(toggled)
    },
  )

  it('shows English texts for a stored language without a catalogue', async () => {
    localStorage.setItem('locale', 'de')
    const store = useLocaleStore()
    await store.initialize()
    expect(store.t('nav.wallet')).toBe('Wallet')
  })

  it('switches the translator used outside screens', async () => {
    const store = useLocaleStore()
    await store.setLocale('en')
    expect(t('nav.library')).toBe('My Library')
    expect(root.getAttribute('dir')).toBe('ltr')
    await store.setLocale('fa')
    expect(t('nav.library')).toBe('کتابخانه من')
    expect(store.t('common.appVersion', { version: '0.3.1' })).toBe('نسخه 0.3.1')
  })

  it('uses the default when storage cannot be read, and keeps a change it cannot write', async () => {
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('denied')
      },
      setItem: () => {
        throw new Error('quota')
      },
    })
    const store = useLocaleStore()
    expect(store.current).toBe('fa')
    await expect(store.setLocale('en')).resolves.toBeUndefined()
    expect([store.current, currentLocale(), root.getAttribute('lang'), root.getAttribute('dir')]).toEqual([
      'en',
      'en',
      'en',
      'ltr',
    ])
  })

  it('when two choices overlap, the later one wins', async () => {
    const store = useLocaleStore()
    const toEnglish = store.setLocale('en')
    const backToPersian = store.setLocale('fa')
    await Promise.all([toEnglish, backToPersian])
    expect([store.current, currentLocale(), root.getAttribute('dir')]).toEqual(['fa', 'fa', 'rtl'])
  })
})
