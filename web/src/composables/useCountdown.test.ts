import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { useCountdown } from './useCountdown'

function countdown() {
  const onFinish = vi.fn()
  const scope = effectScope()
  const timer = scope.run(() => useCountdown(onFinish))!
  return { timer, onFinish, scope }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('useCountdown', () => {
  it('counts down once a second and finishes at 0', () => {
    const { timer, onFinish } = countdown()
    timer.start(3)
    vi.advanceTimersByTime(1000)
    expect(timer.seconds.value).toBe(2)
    expect(onFinish).not.toHaveBeenCalled()
    vi.advanceTimersByTime(2000)
    expect(timer.seconds.value).toBe(0)
    expect(onFinish).toHaveBeenCalledTimes(1)
    vi.advanceTimersByTime(5000)
    expect(timer.seconds.value).toBe(0)
    expect(onFinish).toHaveBeenCalledTimes(1)
  })

  it.each([
    [0, 0],
    [-5, 0],
    ['30', 0],
    [Number.NaN, 0],
    [undefined, 0],
  ])('starting at %j shows %i and finishes at once', (from, shown) => {
    const { timer, onFinish } = countdown()
    timer.start(from)
    expect(timer.seconds.value).toBe(shown)
    expect(onFinish).toHaveBeenCalledTimes(1)
  })

  it('replaces a running count instead of adding a second timer', () => {
    const { timer } = countdown()
    timer.start(10)
    vi.advanceTimersByTime(3000)
    timer.start(5)
    vi.advanceTimersByTime(1000)
    expect(timer.seconds.value).toBe(4)
  })

  it('stops ticking when its owner goes away', () => {
    const { timer, scope } = countdown()
    timer.start(10)
    scope.stop()
    vi.advanceTimersByTime(3000)
    expect(timer.seconds.value).toBe(10)
  })
})
