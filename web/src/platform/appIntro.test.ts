import { afterEach, describe, expect, it, vi } from 'vitest'
import { hasSeenIntro, INTRO_SEEN_KEY, markIntroSeen } from './appIntro'

const throwing = () => {
  throw new Error('denied')
}

afterEach(() => {
  vi.restoreAllMocks()
  localStorage.clear()
})

describe('introduction flag', () => {
  it.each([
    ['"1" stored', () => ({ getItem: () => '1' }), true],
    ['nothing stored', () => ({ getItem: () => null }), false],
    ['another value', () => ({ getItem: () => 'yes' }), false],
    ['no storage', () => undefined, true],
    ['storage whose reads throw', () => ({ getItem: throwing }), true],
    ['storage that throws on access', throwing, true],
  ])('%s: seen is %s', (_case, storage, expected) => {
    vi.spyOn(globalThis, 'localStorage', 'get').mockImplementation(storage as unknown as () => Storage)
    expect(hasSeenIntro()).toBe(expected)
  })

  it('marks the introduction as seen with "1" under its key', () => {
    expect(hasSeenIntro()).toBe(false)
    markIntroSeen()
    expect(localStorage.getItem(INTRO_SEEN_KEY)).toBe('1')
    expect(hasSeenIntro()).toBe(true)
  })

  it('ignores a storage that refuses the write', () => {
    vi.spyOn(globalThis, 'localStorage', 'get').mockImplementation(
      () => ({ setItem: throwing, getItem: () => null }) as unknown as Storage,
    )
    expect(() => markIntroSeen()).not.toThrow()
  })
})
