import { afterEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { listenForOtp } from '@/platform/otpAutofill'
import { useOtpListener } from './useOtpListener'

vi.mock('@/platform/otpAutofill', () => ({ listenForOtp: vi.fn() }))

/** Each listen waits for its own `arrive`; the signals handed over are kept. */
function controllableListens() {
  const pending: { signal: AbortSignal; arrive: (code: string | null) => void }[] = []
  vi.mocked(listenForOtp).mockImplementation(
    (signal) => new Promise((arrive) => pending.push({ signal, arrive })),
  )
  return pending
}

function listener() {
  const deliver = vi.fn()
  const scope = effectScope()
  const otp = scope.run(() => useOtpListener(deliver))!
  return { otp, deliver, scope }
}

const settle = () => new Promise((done) => setTimeout(done))

afterEach(() => vi.mocked(listenForOtp).mockReset())

describe('useOtpListener', () => {
  it('delivers a code that arrives while nobody typed', async () => {
    const pending = controllableListens()
    const { otp, deliver } = listener()
    otp.start()
    pending[0]!.arrive('123456')
    await settle()
    expect(deliver).toHaveBeenCalledWith('123456')
  })

  it('lets what the user typed win: typing aborts, a late code is dropped, and no new listen starts', async () => {
    const pending = controllableListens()
    const { otp, deliver } = listener()
    otp.start()
    otp.userTyped()
    expect(pending[0]!.signal.aborted).toBe(true)
    pending[0]!.arrive('123456')
    otp.start()
    await settle()
    expect(deliver).not.toHaveBeenCalled()
    expect(pending).toHaveLength(1)
  })

  it('after a reset (a new code request) listens again', async () => {
    const pending = controllableListens()
    const { otp, deliver } = listener()
    otp.userTyped()
    otp.reset()
    otp.start()
    pending[0]!.arrive('9999')
    await settle()
    expect(deliver).toHaveBeenCalledWith('9999')
  })

  it.each([
    [
      'an explicit abort (verifying, changing the number or mode)',
      (otp: ReturnType<typeof useOtpListener>) => otp.abort(),
    ],
    ['a second start', (otp: ReturnType<typeof useOtpListener>) => otp.start()],
    ['a reset', (otp: ReturnType<typeof useOtpListener>) => otp.reset()],
  ])('%s aborts the running listen, whose code is then dropped', async (_case, interrupt) => {
    const pending = controllableListens()
    const { otp, deliver } = listener()
    otp.start()
    interrupt(otp)
    expect(pending[0]!.signal.aborted).toBe(true)
    pending[0]!.arrive('111111')
    await settle()
    expect(deliver).not.toHaveBeenCalled()
  })

  it('aborts when the screen closes', () => {
    const pending = controllableListens()
    const { otp, scope } = listener()
    otp.start()
    scope.stop()
    expect(pending[0]!.signal.aborted).toBe(true)
  })
})
