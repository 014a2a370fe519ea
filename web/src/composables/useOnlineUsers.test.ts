import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { fakeHttp, type FakeAnswer } from '@/api/testing'
import { PRESENCE_POLL_MS, useOnlineUsers } from './useOnlineUsers'

/** An online endpoint whose answers the test releases one by one. */
function presenceService() {
  const pending: Array<(answer: FakeAnswer) => void> = []
  const adapter = fakeHttp(() => new Promise<FakeAnswer>((answer) => pending.push(answer)))
  return { pending, calls: () => adapter.mock.calls.length }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('the presence poll', () => {
  it('polls once at start, then every 12 s after the first answer, and stops with its scope', async () => {
    const service = presenceService()
    const scope = effectScope()
    const online = scope.run(() => useOnlineUsers())!
    const started = online.start()
    await vi.advanceTimersByTimeAsync(0)
    expect(service.calls()).toBe(1)
    await vi.advanceTimersByTimeAsync(PRESENCE_POLL_MS * 2)
    expect(service.calls()).toBe(1) // no interval before the first answer

    service.pending.shift()!({ data: { count: 2, users: [{ id: 7 }, { id: '9' }] } })
    await started
    expect(online.count.value).toBe(2)
    expect(online.isOnline('7')).toBe(true)
    expect(online.isOnline(9)).toBe(true)

    await vi.advanceTimersByTimeAsync(PRESENCE_POLL_MS)
    expect(service.calls()).toBe(2)
    service.pending.shift()!({ status: 500, data: { detail: 'down' } })
    await vi.advanceTimersByTimeAsync(0)
    expect(online.count.value).toBe(2) // a failed poll keeps the last snapshot

    scope.stop()
    await vi.advanceTimersByTimeAsync(PRESENCE_POLL_MS * 3)
    expect(service.calls()).toBe(2)
    expect(vi.getTimerCount()).toBe(0)
  })

  it('leaving before the first answer leaves no timer', async () => {
    const service = presenceService()
    const scope = effectScope()
    const online = scope.run(() => useOnlineUsers())!
    const started = online.start()
    await vi.advanceTimersByTimeAsync(0)
    scope.stop()
    service.pending.shift()!({ data: { count: 1, users: [{ id: 1 }] } })
    await started
    expect(vi.getTimerCount()).toBe(0)
    await vi.advanceTimersByTimeAsync(PRESENCE_POLL_MS * 3)
    expect(service.calls()).toBe(1)
    expect(online.count.value).toBe(0)
  })
})
