import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as authApi from '@/api/auth'
import type { OtpAnswer } from '@/api/types'
import { mountScreen } from '@/testing/mount'
import { aUser } from '@/testing/records'
import { jwt } from '@/testing/session'
import { listenForOtp } from '@/platform/otpAutofill'
import { installNativeHost, removeNativeHost } from '@/platform/testing'
import LoginView from './LoginView.vue'

vi.mock('@/api/auth', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/auth')>()),
  getAuthOptions: vi.fn(),
  requestOtp: vi.fn(),
  verifyOtp: vi.fn(),
  getMe: vi.fn(),
}))
vi.mock('@/platform/otpAutofill', () => ({ listenForOtp: vi.fn() }))

const api = vi.mocked(authApi)
const TOKEN = jwt({ sub: 7, phone: '09121112233', name: 'Sara' })

function httpFailure(status: number, headers: Record<string, string> = {}, data: unknown = {}) {
  return Object.assign(new Error(`status ${status}`), { response: { status, headers, data } })
}

const openLogin = (target = '/login') =>
  mountScreen(LoginView, { path: target, route: '/login', attachTo: document.body })

type Wrapper = Awaited<ReturnType<typeof openLogin>>['wrapper']

async function sendCode(wrapper: Wrapper, phone = '09121112233') {
  await wrapper.get('[data-testid="phone-input"]').setValue(phone)
  await wrapper.get('[data-testid="identifier-form"]').trigger('submit')
  await flushPromises()
}

async function typeCode(wrapper: Wrapper, text: string) {
  await wrapper.get('[data-testid="code-input"]').setValue(text)
}

beforeEach(() => {
  api.getAuthOptions.mockResolvedValue({ email_otp_enabled: false })
  api.requestOtp.mockResolvedValue({ cooldown_seconds: 60 } as OtpAnswer)
  api.verifyOtp.mockResolvedValue({ access_token: TOKEN, refresh_token: 'r' } as never)
  api.getMe.mockResolvedValue(aUser())
  vi.mocked(listenForOtp).mockResolvedValue(null)
})

afterEach(() => {
  vi.useRealTimers()
  vi.clearAllMocks()
  localStorage.clear()
  document.body.innerHTML = ''
})

describe('LoginView', () => {
  it.each([
    [{}, 60],
    [{ cooldown_seconds: 120 }, 120],
  ])(
    'a code request answered with %j moves to the code step with a %i s countdown',
    async (answer, seconds) => {
      api.requestOtp.mockResolvedValue(answer as OtpAnswer)
      const { wrapper } = await openLogin()
      await sendCode(wrapper, '  09121112233 ')
      expect(api.requestOtp).toHaveBeenCalledWith({ channel: 'phone', phone: '09121112233' })
      expect(wrapper.find('[data-testid="code-form"]').exists()).toBe(true)
      expect(wrapper.get('[data-testid="resend-code"]').text()).toBe(`Resend in ${seconds}s`)
      expect(document.activeElement).toBe(wrapper.get('[data-testid="code-input"]').element)
    },
  )

  it('answers a 429 with only Retry-After by the wait notice and a countdown that clears it at 0', async () => {
    vi.useFakeTimers()
    api.requestOtp.mockRejectedValue(httpFailure(429, { 'Retry-After': '30' }))
    const { wrapper } = await openLogin()
    await sendCode(wrapper)
    expect(wrapper.find('[data-testid="identifier-form"]').exists()).toBe(true)
    expect(wrapper.get('[data-testid="auth-notice"]').text()).toContain('Please wait for the timer')
    const send = wrapper.get('[data-testid="send-code"]')
    expect(send.text()).toBe('Resend in 30s')
    expect(send.attributes('disabled')).toBeDefined()
    vi.advanceTimersByTime(29_000)
    await flushPromises()
    expect(send.text()).toBe('Resend in 1s')
    vi.advanceTimersByTime(1_000)
    await flushPromises()
    expect(wrapper.find('[data-testid="auth-notice"]').exists()).toBe(false)
    expect(send.text()).toBe('Send code')
  })

  it.each([
    ['۱۲۳۴', '1234', true],
    ['٥٦٧٨٩', '56789', true],
    ['12-3 4', '1234', true],
    ['1234567890', '12345678', true],
    ['123', '123', false],
  ])('the code %j is kept as %j (verify enabled: %s)', async (typed, kept, enabled) => {
    const { wrapper } = await openLogin()
    await sendCode(wrapper)
    await typeCode(wrapper, typed)
    expect((wrapper.get('[data-testid="code-input"]').element as HTMLInputElement).value).toBe(kept)
    expect(wrapper.get('[data-testid="verify-code"]').attributes('disabled') === undefined).toBe(enabled)
  })

  it.each([
    ['/login?redirect=/library', '/library'],
    ['/login?redirect=https://elsewhere.example/x', '/books'],
    ['/login?redirect=//elsewhere.example', '/books'],
    ['/login', '/books'],
  ])('verifying from %s lands on %s', async (start, landing) => {
    const { wrapper, router } = await openLogin(start)
    await sendCode(wrapper)
    await typeCode(wrapper, '۱۲۳۴۵۶')
    await wrapper.get('[data-testid="code-form"]').trigger('submit')
    await flushPromises()
    expect(api.verifyOtp).toHaveBeenCalledWith(
      expect.objectContaining({ channel: 'phone', phone: '09121112233', code: '123456', name: undefined }),
    )
    expect(router.currentRoute.value.fullPath).toBe(landing)
  })

  it('sends the trimmed name when registering and keeps the focus on the code after a wrong one', async () => {
    api.verifyOtp.mockRejectedValue(httpFailure(401, {}, { detail: 'nope' }))
    const { wrapper, router } = await openLogin('/login?mode=register')
    expect(wrapper.get('h1').text()).toBe('Create your account')
    await sendCode(wrapper)
    await typeCode(wrapper, '1111')
    await wrapper.get('[data-testid="name-input"]').setValue('  Sara  ')
    await wrapper.get('[data-testid="code-form"]').trigger('submit')
    await flushPromises()
    expect(api.verifyOtp).toHaveBeenCalledWith(expect.objectContaining({ name: 'Sara' }))
    expect(wrapper.get('[data-testid="auth-error"]').text()).toBe('Invalid or expired code')
    expect(document.activeElement).toBe(wrapper.get('[data-testid="code-input"]').element)
    expect(router.currentRoute.value.path).toBe('/login')
  })

  it('offers e-mail only when the service allows it', async () => {
    const disabled = await openLogin()
    expect(disabled.wrapper.find('[data-testid="switch-email"]').exists()).toBe(false)
    expect(disabled.wrapper.find('[data-testid="use-email"]').exists()).toBe(false)
    disabled.wrapper.unmount()

    api.getAuthOptions.mockResolvedValue({ email_otp_enabled: true })
    const { wrapper } = await openLogin()
    await wrapper.get('[data-testid="use-email"]').trigger('click')
    await wrapper.get('[data-testid="email-input"]').setValue(' sara@example.com ')
    await wrapper.get('[data-testid="identifier-form"]').trigger('submit')
    await flushPromises()
    expect(api.requestOtp).toHaveBeenCalledWith({ channel: 'email', email: 'sara@example.com' })
    expect(wrapper.get('[data-testid="code-sent-to"]').text()).toContain('sara@example.com')
    expect(listenForOtp).not.toHaveBeenCalled()
  })

  it('fills in and verifies a code read from the SMS, but not over what the user typed', async () => {
    let arrive: (code: string) => void = () => {}
    vi.mocked(listenForOtp).mockImplementation(() => new Promise((done) => (arrive = done)))
    const first = await openLogin()
    await sendCode(first.wrapper)
    arrive('۴۸۲۹۱۳')
    await flushPromises()
    expect(api.verifyOtp).toHaveBeenCalledWith(expect.objectContaining({ code: '482913' }))
    first.wrapper.unmount()

    api.verifyOtp.mockClear()
    const second = await openLogin()
    await sendCode(second.wrapper)
    await typeCode(second.wrapper, '12')
    arrive('482913')
    await flushPromises()
    expect((second.wrapper.get('[data-testid="code-input"]').element as HTMLInputElement).value).toBe('12')
    expect(api.verifyOtp).not.toHaveBeenCalled()
  })

  it('asks for no autocompletion and reads no SMS inside the native host', async () => {
    installNativeHost(() => Promise.reject('no'))
    try {
      const { wrapper } = await openLogin()
      await sendCode(wrapper)
      expect(wrapper.get('[data-testid="code-input"]').attributes('autocomplete')).toBe('off')
      expect(listenForOtp).not.toHaveBeenCalled()
    } finally {
      removeNativeHost()
    }
  })
})
