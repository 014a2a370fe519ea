import { beforeEach, describe, expect, it, vi } from 'vitest'
import * as walletApi from '@/api/wallet'
import { setI18nLocale } from '@/plugins/i18n'
import { aWalletTransaction } from '@/testing/records'
import { freshPinia } from '@/testing/session'
import { RETURN_AFTER_CHARGE_KEY, useWalletStore } from './wallet'

vi.mock('@/api/wallet', () => ({
  getBalance: vi.fn(),
  getTransactions: vi.fn(),
  chargeWallet: vi.fn(),
  verifyPayment: vi.fn(),
}))

const api = vi.mocked(walletApi)

function refusal(status: number, detail: unknown) {
  return Object.assign(new Error('refused'), { response: { status, data: { detail } } })
}

const transaction = (id: number) => aWalletTransaction({ id })

beforeEach(() => {
  setI18nLocale('en')
  freshPinia()
  sessionStorage.clear()
  vi.clearAllMocks()
})

describe('wallet store', () => {
  it('knows no balance before the first answer, and keeps the last one when a later load fails', async () => {
    const wallet = useWalletStore()
    api.getBalance.mockRejectedValueOnce(refusal(500, { code: 'x' }))
    expect(await wallet.fetchBalance()).toBe(false)
    expect([wallet.balance, wallet.balanceError]).toEqual([null, 'Could not load your balance'])

    api.getBalance.mockResolvedValueOnce({ balance: 1_250_000, currency: 'IRR' })
    await wallet.fetchBalance()
    expect(wallet.balance).toBe(1_250_000)

    api.getBalance.mockRejectedValueOnce(refusal(503, 'Try later'))
    await wallet.fetchBalance()
    expect([wallet.balance, wallet.error, wallet.balanceError]).toEqual([1_250_000, 'Try later', 'Try later'])
  })

  it('loads the first page of the history and keeps it when a later load fails', async () => {
    const wallet = useWalletStore()
    api.getTransactions.mockResolvedValueOnce({
      transactions: [transaction(2), transaction(1)],
      total: 2,
      page: 1,
      limit: 20,
    })
    await wallet.fetchTransactions()
    expect(api.getTransactions).toHaveBeenCalledWith(1, 20)
    expect(wallet.transactions.map((tx) => tx.id)).toEqual([2, 1])

    api.getTransactions.mockRejectedValueOnce(refusal(500, 'History is down'))
    await wallet.fetchTransactions()
    expect([wallet.transactions.length, wallet.error, wallet.loading]).toEqual([2, 'History is down', false])
  })

  it('answers the payment page of a charge and lets its failure through', async () => {
    const wallet = useWalletStore()
    api.chargeWallet.mockResolvedValueOnce({
      payment_url: '/api/wallet/mock-pay?authority=a1',
      authority: 'a1',
      amount: 2_000_000,
    })
    await expect(wallet.charge(2_000_000)).resolves.toBe('/api/wallet/mock-pay?authority=a1')
    expect(wallet.pendingAuthority).toBe('a1')
    api.chargeWallet.mockRejectedValueOnce(refusal(422, 'Too much'))
    await expect(wallet.charge(5_000_000_000)).rejects.toThrow('refused')
    expect(wallet.pendingAuthority).toBe('a1')
  })

  it.each([
    ['its own return path', '/books/3', '/books/3'],
    ['none: an older path is forgotten', null, null],
  ])('a started charge carries %s', async (_case, returnTo, stored) => {
    sessionStorage.setItem(RETURN_AFTER_CHARGE_KEY, '/cart')
    api.chargeWallet.mockResolvedValueOnce({ payment_url: '/pay', authority: 'a2', amount: 1_000_000 })
    await useWalletStore().charge(1_000_000, returnTo)
    expect(sessionStorage.getItem(RETURN_AFTER_CHARGE_KEY)).toBe(stored)
  })

  it.each([
    ['pending', null, 'a1'],
    ['paid', 'success', null],
    ['cancelled', 'cancelled', null],
    ['failed', 'failed', null],
    ['expired', 'failed', null],
  ])('a pending charge verified as %s reads as %s', async (status, result, left) => {
    const wallet = useWalletStore()
    wallet.pendingAuthority = 'a1'
    api.verifyPayment.mockResolvedValueOnce({ status, success: status === 'paid', amount: 1, balance: 7 })
    api.getBalance.mockResolvedValue({ balance: 7, currency: 'IRR' })
    api.getTransactions.mockResolvedValue({ transactions: [], total: 0, page: 1, limit: 20 })
    expect(await wallet.verifyPendingCharge()).toBe(result)
    expect(wallet.pendingAuthority).toBe(left)
    expect(api.getBalance).toHaveBeenCalledTimes(result === 'success' ? 1 : 0)
  })

  it('keeps a charge pending when the verification cannot be asked, and asks nothing without one', async () => {
    const wallet = useWalletStore()
    expect(await wallet.verifyPendingCharge()).toBeNull()
    expect(api.verifyPayment).not.toHaveBeenCalled()
    wallet.pendingAuthority = 'a1'
    api.verifyPayment.mockRejectedValueOnce(new Error('Network Error'))
    expect(await wallet.verifyPendingCharge()).toBeNull()
    expect(wallet.pendingAuthority).toBe('a1')
  })

  it('reloads balance and history after verifying a test payment', async () => {
    const wallet = useWalletStore()
    api.verifyPayment.mockResolvedValueOnce({ status: 'paid', success: true, amount: 1, balance: 3_000_000 })
    api.getBalance.mockResolvedValueOnce({ balance: 3_000_000, currency: 'IRR' })
    api.getTransactions.mockResolvedValueOnce({
      transactions: [transaction(9)],
      total: 1,
      page: 1,
      limit: 20,
    })
    await wallet.verifyTestPayment('a1')
    expect(api.verifyPayment).toHaveBeenCalledWith('a1')
    expect([wallet.balance, wallet.transactions.length]).toEqual([3_000_000, 1])
  })

  it.each([
    ['/books/12', '/books/12'],
    ['/cart', '/cart'],
    ['//evil.example/cart', null],
    ['/\\evil.example', null],
    ['https://evil.example', null],
    [['/cart'], null],
  ])('remembers the return path %j as %j, once', (path, expected) => {
    const wallet = useWalletStore()
    wallet.rememberReturnPath(path)
    expect(wallet.takeReturnPath()).toBe(expected)
    expect(wallet.takeReturnPath()).toBeNull()
  })

  it('ignores a stored return path that is not an in-app path, and removes it', () => {
    sessionStorage.setItem(RETURN_AFTER_CHARGE_KEY, '//evil.example')
    expect(useWalletStore().takeReturnPath()).toBeNull()
    expect(sessionStorage.getItem(RETURN_AFTER_CHARGE_KEY)).toBeNull()
  })
})
