import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { freshPinia } from '@/testing/session'
import { useThemeStore } from './theme'

const root = document.documentElement

beforeEach(() => {
  localStorage.clear()
  root.classList.remove('dark')
  freshPinia()
})

afterEach(() => vi.unstubAllGlobals())

describe('theme store', () => {
  it.each([
    // stored value, current, isDark, isLight, dark class, toggled to
    [null, 'light', false, true, false, 'dark'],
    ['light', 'light', false, true, false, 'dark'],
    ['dark', 'dark', true, false, true, 'light'],
    ['sepia', 'sepia', false, false, false, 'light'],
  ])(
    'stored %j: %s, dark %s, light %s, class %s, toggles to %s',
    (stored, current, dark, light, cls, toggled) => {
      if (stored !== null) localStorage.setItem('theme', stored)
      const store = useThemeStore()
      expect([store.current, store.theme, store.isDark, store.isLight]).toEqual([
        current,
        current,
        dark,
        light,
      ])

      store.initialize()
      expect(root.classList.contains('dark')).toBe(cls)

      store.toggleTheme()
      expect(store.current).toBe(toggled)
      expect(localStorage.getItem('theme')).toBe(toggled)
      expect(root.classList.contains('dark')).toBe(toggled === 'dark')
    },
  )

  it('uses light when storage cannot be read, and keeps a change it cannot write', () => {
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('denied')
      },
      setItem: () => {
        throw new Error('quota')
      },
    })
    const store = useThemeStore()
    expect(store.current).toBe('light')
    expect(() => store.setTheme('dark')).not.toThrow()
    expect(store.isDark).toBe(true)
    expect(root.classList.contains('dark')).toBe(true)
  })
})
