import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { listenForOtp } from './otpAutofill'
import { installNativeHost, removeNativeHost } from './testing'

const get = vi.fn()

type TestWindow = { OTPCredential?: unknown; isSecureContext?: boolean }
const testWindow = window as unknown as TestWindow

function setSecureContext(secure: boolean) {
  Object.defineProperty(window, 'isSecureContext', { value: secure, configurable: true })
}

beforeEach(() => {
  testWindow.OTPCredential = class {}
  setSecureContext(true)
  vi.stubGlobal('navigator', { ...navigator, credentials: { get } })
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})

afterEach(() => {
  get.mockReset()
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
  removeNativeHost()
  delete testWindow.OTPCredential
})

describe('listenForOtp', () => {
  it('asks for an SMS code with the given signal and yields it', async () => {
    get.mockResolvedValue({ code: '482913' })
    const controller = new AbortController()
    await expect(listenForOtp(controller.signal)).resolves.toBe('482913')
    expect(get).toHaveBeenCalledWith({ otp: { transport: ['sms'] }, signal: controller.signal })
  })

  it.each([
    ['inside the native host', () => installNativeHost()],
    ['without WebOTP', () => delete testWindow.OTPCredential],
    ['outside a secure context', () => setSecureContext(false)],
  ])('yields nothing %s, without asking', async (_case, arrange) => {
    arrange()
    await expect(listenForOtp(new AbortController().signal)).resolves.toBeNull()
    expect(get).not.toHaveBeenCalled()
  })

  it('yields nothing at once for an already aborted signal', async () => {
    const controller = new AbortController()
    controller.abort()
    await expect(listenForOtp(controller.signal)).resolves.toBeNull()
    expect(get).not.toHaveBeenCalled()
  })

  it.each([
    ['a credential without a code', false, () => get.mockResolvedValue({})],
    ['no credential', false, () => get.mockResolvedValue(null)],
    ['an abort', false, () => get.mockRejectedValue(new DOMException('stopped', 'AbortError'))],
    ['another failure', true, () => get.mockRejectedValue(new Error('not allowed'))],
  ])('yields nothing for %s (warning logged: %s)', async (_case, warned, arrange) => {
    arrange()
    await expect(listenForOtp(new AbortController().signal)).resolves.toBeNull()
    if (warned) expect(console.warn).toHaveBeenCalledWith('WebOTP listen failed', expect.any(Error))
    else expect(console.warn).not.toHaveBeenCalled()
  })
})
