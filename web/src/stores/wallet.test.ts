import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import * as walletApi from '@/api/wallet'
import { useWalletStore } from './wallet'

vi.mock('@/api/wallet', () => ({ getBalance: vi.fn() }))

beforeEach(() => setActivePinia(createPinia()))

describe('wallet store', () => {
  it('takes the balance and keeps the last one when a later load fails', async () => {
    const wallet = useWalletStore()
    vi.mocked(walletApi.getBalance).mockResolvedValueOnce({ balance: 1_250_000, currency: 'IRR' })
    await wallet.fetchBalance()
    expect(wallet.balance).toBe(1_250_000)

    vi.mocked(walletApi.getBalance).mockRejectedValueOnce(
      Object.assign(new Error('down'), { response: { status: 503, data: { detail: 'Try later' } } }),
    )
    await wallet.fetchBalance()
    expect([wallet.balance, wallet.error, wallet.loading]).toEqual([1_250_000, 'Try later', false])
  })
})
