// Wallet calls: balance, history, charging through the payment page.
import { apiClient } from './client'
import type { WalletTransaction } from './types'

export async function getBalance(): Promise<{ balance: number; currency: string }> {
  return (await apiClient.get('/wallet/balance')).data
}

export async function getTransactions(
  page = 1,
  limit = 20,
): Promise<{ transactions: WalletTransaction[]; total: number; page: number; limit: number }> {
  return (await apiClient.get('/wallet/transactions', { params: { page, limit } })).data
}

/** Start a charge of `amount` Rials; the answer's `payment_url` is the payment page. */
export async function chargeWallet(
  amount: number,
): Promise<{ payment_url: string; authority: string; amount: number }> {
  return (await apiClient.post('/wallet/charge', { amount })).data
}

/** How a charge stands: "pending" until its payment page is settled, then "paid", "cancelled", "failed" or "expired". */
export interface ChargeVerification {
  status: string
  success: boolean
  amount: number
  balance: number
}

export async function verifyPayment(authority: string): Promise<ChargeVerification> {
  return (await apiClient.post('/wallet/verify', { authority })).data
}
