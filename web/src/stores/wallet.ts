// The signed-in user's wallet: balance, the latest history, starting a charge,
// and the in-app path to return to once a charge has gone through (kept for
// the session while the payment page is open elsewhere).
import { defineStore } from 'pinia'
import * as walletApi from '@/api/wallet'
import { errorMessage } from '@/api/client'
import type { WalletTransaction } from '@/api/types'
import { readSession, removeSession, writeSession } from '@/platform/storage'
import { t } from '@/plugins/i18n'
import { inAppPath } from '@/router/returnTarget'

/** Session storage key of the path to go back to after a successful charge. */
export const RETURN_AFTER_CHARGE_KEY = 'wallet_return_after_charge'

export const useWalletStore = defineStore('wallet', {
  state: () => ({
    balance: 0,
    transactions: [] as WalletTransaction[],
    loading: false,
    error: null as string | null,
  }),

  actions: {
    /** Load the balance; on failure the last one stays and `error` says why. */
    async fetchBalance(): Promise<void> {
      try {
        this.balance = (await walletApi.getBalance()).balance
        this.error = null
      } catch (failure) {
        this.error = errorMessage(failure, t('common.error'))
      }
    },

    /** Load one page of the history (the wallet screen asks for the first 20); failures keep the last list. */
    async fetchTransactions(page = 1, limit = 20): Promise<void> {
      this.loading = true
      try {
        this.transactions = (await walletApi.getTransactions(page, limit)).transactions
        this.error = null
      } catch (failure) {
        this.error = errorMessage(failure, t('common.error'))
      } finally {
        this.loading = false
      }
    },

    /** Start a charge; answers the payment page's address. Failures reach the caller. */
    async charge(amount: number): Promise<string> {
      return (await walletApi.chargeWallet(amount)).payment_url
    },

    /** Settle a sandbox payment by its authority, then reload balance and history. */
    async verifyTestPayment(authority: string): Promise<void> {
      await walletApi.verifyPayment(authority)
      await this.fetchBalance()
      await this.fetchTransactions()
    },

    /** Remember where to go after the charge; anything but an in-app path is ignored. */
    rememberReturnPath(path: unknown): void {
      const target = inAppPath(path)
      if (target) writeSession(RETURN_AFTER_CHARGE_KEY, target)
    },

    /** The remembered path, removed from storage; null when none or not an in-app path. */
    takeReturnPath(): string | null {
      const stored = readSession(RETURN_AFTER_CHARGE_KEY)
      removeSession(RETURN_AFTER_CHARGE_KEY)
      return inAppPath(stored)
    },
  },
})
