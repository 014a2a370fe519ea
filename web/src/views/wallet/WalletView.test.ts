import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as walletApi from '@/api/wallet'
import { mountScreen } from '@/testing/mount'
import * as platform from '@/platform'
import { RETURN_AFTER_CHARGE_KEY } from '@/stores/wallet'
import WalletView from './WalletView.vue'

vi.mock('@/api/wallet', () => ({
  getBalance: vi.fn(async () => ({ balance: 500_000, currency: 'IRR' })),
  getTransactions: vi.fn(async () => ({ transactions: [], total: 0, page: 1, limit: 20 })),
  chargeWallet: vi.fn(),
  verifyPayment: vi.fn(),
}))

vi.mock('@/platform', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/platform')>()),
  openExternal: vi.fn(async () => undefined),
}))

const api = vi.mocked(walletApi)
const openExternal = vi.mocked(platform.openExternal)

const openWallet = (address: string) => mountScreen(WalletView, { path: address, route: '/wallet' })

function refusal(status: number, detail: unknown) {
  return Object.assign(new Error('refused'), { response: { status, data: { detail } } })
}

beforeEach(() => {
  sessionStorage.clear()
  vi.clearAllMocks()
})

afterEach(() => vi.useRealTimers())

describe('WalletView opening', () => {
  it('presets the amount, stores the return path and cleans the address', async () => {
    const { wrapper, router } = await openWallet('/wallet?amount=2500000&return=/books/12')
    expect((wrapper.get('[data-testid="charge-amount"]').element as HTMLInputElement).value).toBe('2500000')
    expect(sessionStorage.getItem(RETURN_AFTER_CHARGE_KEY)).toBe('/books/12')
    expect(router.currentRoute.value.fullPath).toBe('/wallet')
  })

  it.each([
    ['/wallet?amount=500', '1000000'],
    ['/wallet?amount=2000000000', '1000000000'],
    ['/wallet?amount=abc', '1000000'],
  ])('%s starts the field at %s', async (address, value) => {
    const { wrapper } = await openWallet(address)
    expect((wrapper.get('[data-testid="charge-amount"]').element as HTMLInputElement).value).toBe(value)
  })

  it('after a successful payment shows the banner and goes back 1.2 s later', async () => {
    sessionStorage.setItem(RETURN_AFTER_CHARGE_KEY, '/cart')
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    const { wrapper, router } = await openWallet('/wallet?payment=success')
    expect(wrapper.find('[data-testid="payment-banner-success"]').exists()).toBe(true)
    expect(router.currentRoute.value.fullPath).toBe('/wallet')
    expect(api.getBalance).toHaveBeenCalledTimes(2)
    vi.advanceTimersByTime(1100)
    await flushPromises()
    expect(router.currentRoute.value.fullPath).toBe('/wallet')
    vi.advanceTimersByTime(200)
    await flushPromises()
    expect(router.currentRoute.value.fullPath).toBe('/cart')
  })

  it.each(['cancelled', 'failed'])(
    'a %s payment shows its banner and forgets the return path',
    async (result) => {
      sessionStorage.setItem(RETURN_AFTER_CHARGE_KEY, '/cart')
      const { wrapper, router } = await openWallet(`/wallet?payment=${result}`)
      expect(wrapper.find(`[data-testid="payment-banner-${result}"]`).exists()).toBe(true)
      expect(sessionStorage.getItem(RETURN_AFTER_CHARGE_KEY)).toBeNull()
      expect(router.currentRoute.value.fullPath).toBe('/wallet')
    },
  )

  it('never follows a return query that leaves the app', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    await openWallet('/wallet?return=//evil.example/x')
    const { router } = await openWallet('/wallet?payment=success')
    vi.advanceTimersByTime(2000)
    await flushPromises()
    expect(router.currentRoute.value.fullPath).toBe('/wallet')
  })
})

describe('WalletView charging', () => {
  async function pay(address = '/wallet?amount=3000000') {
    const view = await openWallet(address)
    await view.wrapper.get('form').trigger('submit')
    await flushPromises()
    return view
  }

  it('opens the payment page made absolute', async () => {
    api.chargeWallet.mockResolvedValueOnce({
      payment_url: '/api/wallet/mock-pay?authority=a1',
      authority: 'a1',
      amount: 3_000_000,
    })
    await pay()
    expect(api.chargeWallet).toHaveBeenCalledWith(3_000_000)
    expect(openExternal).toHaveBeenCalledWith(platform.resolveApiUrl('/api/wallet/mock-pay?authority=a1'))
    expect(openExternal.mock.calls[0][0]).toMatch(/^https?:\/\//)
  })

  it.each([
    [refusal(422, [{ msg: 'too large' }]), 'Maximum charge is'],
    [refusal(400, 'Gateway is resting'), 'Gateway is resting'],
    [refusal(500, { code: 'x' }), 'Payment failed'],
  ])('a refused charge shows its message', async (failure, message) => {
    api.chargeWallet.mockRejectedValueOnce(failure)
    const { wrapper } = await pay()
    expect(wrapper.get('[data-testid="charge-error"]').text()).toContain(message)
    expect(openExternal).not.toHaveBeenCalled()
    expect(wrapper.get('[data-testid="charge-pay"]').attributes('disabled')).toBeUndefined()
  })

  it('says so when the payment page cannot be opened', async () => {
    api.chargeWallet.mockResolvedValueOnce({
      payment_url: 'https://gateway.example/pay/1',
      authority: '1',
      amount: 3_000_000,
    })
    openExternal.mockRejectedValueOnce(new Error('no browser'))
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const { wrapper } = await pay()
    expect(wrapper.get('[data-testid="charge-error"]').text()).toContain('Could not open the payment page')
    expect(warn).toHaveBeenCalledWith('open payment URL failed', expect.any(Error))
  })

  it('refuses an amount above the maximum without asking the service', async () => {
    const { wrapper } = await openWallet('/wallet')
    await wrapper.get('[data-testid="charge-amount"]').setValue('1000000001')
    await wrapper.get('form').trigger('submit')
    expect(wrapper.get('[data-testid="charge-error"]').text()).toContain('Maximum charge is')
    expect(api.chargeWallet).not.toHaveBeenCalled()
  })

  it('steps by a million within the limits and settles a typed amount on leaving', async () => {
    const { wrapper } = await openWallet('/wallet')
    const field = wrapper.get('[data-testid="charge-amount"]')
    const value = () => (field.element as HTMLInputElement).value
    expect(wrapper.get('[data-testid="charge-decrease"]').attributes('disabled')).toBeDefined()
    await wrapper.get('[data-testid="charge-increase"]').trigger('click')
    expect(value()).toBe('2000000')
    await field.setValue('1500000.6')
    await field.trigger('blur')
    expect(value()).toBe('1500001')
    await field.setValue('')
    expect(wrapper.get('[data-testid="charge-pay"]').attributes('disabled')).toBeDefined()
  })
})
