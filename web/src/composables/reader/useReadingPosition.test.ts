import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import type { ReadingProgress } from '@/api/types'
import { aReadingProgress } from '@/testing/records'
import { useReadingPosition } from './useReadingPosition'

function setup(progress: () => Promise<ReadingProgress>) {
  const api = { getProgress: vi.fn(progress), saveProgress: vi.fn(async () => ({})) }
  const scope = effectScope()
  const position = scope.run(() => useReadingPosition(12, api))!
  return { api, scope, position }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('reading position', () => {
  it('paging 1 → 2 → 3 → 4 within a second sends one save of 4, 400 ms after the last change', () => {
    const { api, position } = setup(async () => aReadingProgress({ page_number: 1 }))
    for (const page of [2, 3, 4]) {
      position.pageChanged(page)
      vi.advanceTimersByTime(300)
    }
    expect(api.saveProgress).not.toHaveBeenCalled()
    vi.advanceTimersByTime(100)
    expect(api.saveProgress).toHaveBeenCalledExactlyOnceWith(12, 4)
  })

  it('drops a pending save when the reader closes', () => {
    const { api, scope, position } = setup(async () => aReadingProgress({ page_number: 1 }))
    position.pageChanged(5)
    vi.advanceTimersByTime(200)
    scope.stop()
    vi.advanceTimersByTime(1000)
    expect(api.saveProgress).not.toHaveBeenCalled()
  })

  it.each([
    ['a saved page', async () => aReadingProgress({ page_number: 9 }), 9],
    ['no saved page', async () => aReadingProgress({ page_number: null }), 1],
    ['page 0', async () => aReadingProgress({ page_number: 0 }), 1],
    ['a failure', async () => Promise.reject(new Error('offline')), 1],
  ])('opening with %s starts at page %s', async (_name, progress, start) => {
    const { api, position } = setup(progress)
    expect(await position.read()).toBe(start)
    expect(api.saveProgress).not.toHaveBeenCalled()
  })
})
