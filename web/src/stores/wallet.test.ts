import { beforeEach, describe, expect, it, vi } from 'vitest'
import * as walletApi from '@/api/wallet'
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
  freshPinia()
  sessionStorage.clear()
  vi.clearAllMocks()
})

describe('wallet store', () => {
  it('takes the balance and keeps the last one when a later load fails', async () => {
    const wallet = useWalletStore()
    api.getBalance.mockResolvedValueOnce({ balance: 1_250_000, currency: 'IRR' })
    await wallet.fetchBalance()
    expect(wallet.balance).toBe(1_250_000)

    api.getBalance.mockRejectedValueOnce(refusal(503, 'Try later'))
    await wallet.fetchBalance()
    expect([wallet.balance, wallet.error]).toEqual([1_250_000, 'Try later'])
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
    api.chargeWallet.mockRejectedValueOnce(refusal(422, 'Too much'))
    await expect(wallet.charge(5_000_000_000)).rejects.toThrow('refused')
  })

  it('reloads balance and history after verifying a test payment', async () => {
    const wallet = useWalletStore()
    api.verifyPayment.mockResolvedValueOnce({})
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
