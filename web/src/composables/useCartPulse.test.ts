import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import { CART_PULSE_MS, useCartPulse } from './useCartPulse'

function reducedMotion(reduce: boolean) {
  vi.spyOn(window, 'matchMedia').mockImplementation(
    (query: string) =>
      ({
        matches: reduce && query.includes('reduce'),
        media: query,
        addEventListener: () => {},
        removeEventListener: () => {},
      }) as unknown as MediaQueryList,
  )
}

function setup() {
  const counter = ref(0)
  const scope = effectScope()
  const pulsing = scope.run(() => useCartPulse(counter))!
  return { counter, pulsing, scope }
}

beforeEach(() => {
  vi.useFakeTimers()
})

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('useCartPulse', () => {
  it('plays for 520 ms when the counter moves to a new non-zero value', async () => {
    reducedMotion(false)
    const { counter, pulsing, scope } = setup()
    counter.value = 1
    await nextTick()
    expect(pulsing.value).toBe(true)
    vi.advanceTimersByTime(CART_PULSE_MS - 1)
    expect(pulsing.value).toBe(true)
    vi.advanceTimersByTime(1)
    expect(pulsing.value).toBe(false)

    counter.value = 0
    await nextTick()
    expect(pulsing.value).toBe(false)
    scope.stop()
  })

  it('restarts on the next frame when a pulse is still playing', async () => {
    reducedMotion(false)
    const { counter, pulsing, scope } = setup()
    counter.value = 1
    await nextTick()
    vi.advanceTimersByTime(300)
    counter.value = 2
    await nextTick()
    expect(pulsing.value).toBe(false)
    vi.advanceTimersToNextFrame()
    expect(pulsing.value).toBe(true)
    // The first pulse's timer no longer ends the second one.
    vi.advanceTimersByTime(CART_PULSE_MS - 50)
    expect(pulsing.value).toBe(true)
    vi.advanceTimersByTime(100)
    expect(pulsing.value).toBe(false)
    scope.stop()
  })

  it('stays still when reduced motion is asked for', async () => {
    reducedMotion(true)
    const { counter, pulsing, scope } = setup()
    counter.value = 1
    await nextTick()
    expect(pulsing.value).toBe(false)
    scope.stop()
  })
})
