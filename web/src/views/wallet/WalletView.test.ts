import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as walletApi from '@/api/wallet'
import { RouterView } from 'vue-router'
import { mountScreen, routesTo } from '@/testing/mount'
import * as platform from '@/platform'
import { installNativeHost, removeNativeHost } from '@/platform/testing'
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

afterEach(() => {
  vi.useRealTimers()
  removeNativeHost()
})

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

describe('WalletView failures', () => {
  const down = (detail: unknown) => refusal(503, detail)

  it.each([
    [
      'the balance',
      () => api.getBalance.mockRejectedValueOnce(down('Wallet is resting')),
      'wallet-balance-error',
      'wallet-balance-retry',
      'wallet-balance',
    ],
    [
      'the history',
      () => api.getTransactions.mockRejectedValueOnce(down({ code: 'x' })),
      'wallet-history-error',
      'wallet-history-retry',
      'wallet-no-transactions',
    ],
  ])(
    '%s failing to load shows why with Retry, never as empty, and Retry loads it',
    async (_what, fail, errorId, retryId, shownId) => {
      fail()
      const { wrapper } = await openWallet('/wallet')
      const failure = wrapper.get(`[data-testid="${errorId}"]`)
      expect(failure.get('[data-testid="load-failure-message"]').text()).toMatch(
        /Wallet is resting|Could not load your transactions/,
      )
      expect(wrapper.find(`[data-testid="${shownId}"]`).exists()).toBe(false)

      await wrapper.get(`[data-testid="${retryId}"]`).trigger('click')
      await flushPromises()
      expect(wrapper.find(`[data-testid="${errorId}"]`).exists()).toBe(false)
      expect(wrapper.get(`[data-testid="${shownId}"]`).text()).toMatch(/500,000|No transactions yet/)
    },
  )
})

describe('WalletView return path', () => {
  const charged = (authority: string) => ({
    payment_url: `/api/wallet/mock-pay?authority=${authority}`,
    authority,
    amount: 2_000_000,
  })

  it('is forgotten when the user leaves the wallet without paying', async () => {
    const { router } = await mountScreen(RouterView, {
      path: '/wallet?return=/cart',
      routes: routesTo('/wallet', WalletView),
    })
    expect(sessionStorage.getItem(RETURN_AFTER_CHARGE_KEY)).toBe('/cart')
    await router.push('/books/3')
    await flushPromises()
    expect(sessionStorage.getItem(RETURN_AFTER_CHARGE_KEY)).toBeNull()
  })

  it.each([
    ['a visit opened with a return path keeps it for its charge', '/wallet?return=/books/4', '/books/4'],
    ['a charge started without one forgets an older path', '/wallet', null],
  ])('%s', async (_case, address, kept) => {
    sessionStorage.setItem(RETURN_AFTER_CHARGE_KEY, '/cart')
    api.chargeWallet.mockResolvedValueOnce(charged('a1'))
    const { wrapper } = await openWallet(address)
    await wrapper.get('form').trigger('submit')
    await flushPromises()
    expect(sessionStorage.getItem(RETURN_AFTER_CHARGE_KEY)).toBe(kept)
  })

  it('inside the native host asks how the charge ended when the window comes back, and shows it', async () => {
    installNativeHost()
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    api.chargeWallet.mockResolvedValueOnce(charged('a7'))
    const { wrapper, router } = await openWallet('/wallet?return=/cart')
    await wrapper.get('form').trigger('submit')
    await flushPromises()

    api.verifyPayment.mockResolvedValueOnce({
      status: 'pending',
      success: false,
      amount: 2_000_000,
      balance: 0,
    })
    window.dispatchEvent(new Event('focus'))
    await flushPromises()
    expect(wrapper.find('[data-testid^="payment-banner"]').exists()).toBe(false)

    api.verifyPayment.mockResolvedValueOnce({
      status: 'paid',
      success: true,
      amount: 2_000_000,
      balance: 2_500_000,
    })
    api.getBalance.mockResolvedValue({ balance: 2_500_000, currency: 'IRR' })
    document.dispatchEvent(new Event('visibilitychange'))
    await flushPromises()
    expect(api.verifyPayment).toHaveBeenLastCalledWith('a7')
    expect(wrapper.find('[data-testid="payment-banner-success"]').exists()).toBe(true)
    expect(wrapper.get('[data-testid="wallet-balance"]').text()).toContain('2,500,000')
    vi.advanceTimersByTime(1200)
    await flushPromises()
    expect(router.currentRoute.value.fullPath).toBe('/cart')

    // Settled: coming back again asks nothing more.
    window.dispatchEvent(new Event('focus'))
    await flushPromises()
    expect(api.verifyPayment).toHaveBeenCalledTimes(2)
  })

  it.each([
    ['cancelled', 'cancelled'],
    ['failed', 'failed'],
    ['expired', 'failed'],
  ])(
    'inside the native host a charge that ended %s shows the %s banner and stays',
    async (status, banner) => {
      installNativeHost()
      api.chargeWallet.mockResolvedValueOnce(charged('a8'))
      const { wrapper, router } = await openWallet('/wallet?return=/cart')
      await wrapper.get('form').trigger('submit')
      await flushPromises()
      api.verifyPayment.mockResolvedValueOnce({ status, success: false, amount: 2_000_000, balance: 0 })
      window.dispatchEvent(new Event('focus'))
      await flushPromises()
      expect(wrapper.find(`[data-testid="payment-banner-${banner}"]`).exists()).toBe(true)
      expect(sessionStorage.getItem(RETURN_AFTER_CHARGE_KEY)).toBeNull()
      expect(router.currentRoute.value.fullPath).toBe('/wallet')
    },
  )

  it('in a browser asks nothing when the window comes back', async () => {
    api.chargeWallet.mockResolvedValueOnce(charged('a9'))
    const { wrapper } = await openWallet('/wallet')
    await wrapper.get('form').trigger('submit')
    await flushPromises()
    window.dispatchEvent(new Event('focus'))
    await flushPromises()
    expect(api.verifyPayment).not.toHaveBeenCalled()
  })
})
