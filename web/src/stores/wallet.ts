// The signed-in user's wallet: balance, the latest history, starting a charge,
// and the in-app path to return to once a charge has gone through (kept for
// the session while the payment page is open elsewhere). A balance that was
// never loaded is null, never 0: nothing may compare a price with it.
import { defineStore } from 'pinia'
import * as walletApi from '@/api/wallet'
import { errorMessage } from '@/api/client'
import type { WalletTransaction } from '@/api/types'
import { readSession, removeSession, writeSession } from '@/platform/storage'
import { t } from '@/plugins/i18n'
import { inAppPath } from '@/router/returnTarget'
import { paymentResultOf, type PaymentResult } from '@/domain/wallet/charge'

/** Session storage key of the path to go back to after a successful charge. */
export const RETURN_AFTER_CHARGE_KEY = 'wallet_return_after_charge'

export const useWalletStore = defineStore('wallet', {
  state: () => ({
    /** Null until the service has answered once. */
    balance: null as number | null,
    balanceError: null as string | null,
    transactions: [] as WalletTransaction[],
    historyError: null as string | null,
    loading: false,
    /** The last failure of either load. */
    error: null as string | null,
    /** The charge whose payment page is open elsewhere, until its outcome is known. */
    pendingAuthority: null as string | null,
  }),

  actions: {
    /** Load the balance; on failure the last one stays and `balanceError` says why. Resolves whether it loaded. */
    async fetchBalance(): Promise<boolean> {
      this.balanceError = null
      try {
        this.balance = (await walletApi.getBalance()).balance
        this.error = null
        return true
      } catch (failure) {
        this.balanceError = this.error = errorMessage(failure, t('wallet.failedToLoadBalance'))
        return false
      }
    },

    /** Load one page of the history (the wallet screen asks for the first 20); failures keep the last list. */
    async fetchTransactions(page = 1, limit = 20): Promise<boolean> {
      this.loading = true
      this.historyError = null
      try {
        this.transactions = (await walletApi.getTransactions(page, limit)).transactions
        this.error = null
        return true
      } catch (failure) {
        this.historyError = this.error = errorMessage(failure, t('wallet.failedToLoadHistory'))
        return false
      } finally {
        this.loading = false
      }
    },

    /**
     * Start a charge; answers the payment page's address. The stored return path
     * becomes `returnTo`'s (or none), so a path remembered for an earlier charge
     * never follows this one. Failures reach the caller.
     */
    async charge(amount: number, returnTo: string | null = null): Promise<string> {
      const answer = await walletApi.chargeWallet(amount)
      this.pendingAuthority = answer.authority || null
      removeSession(RETURN_AFTER_CHARGE_KEY)
      this.rememberReturnPath(returnTo)
      return answer.payment_url
    },

    /**
     * Ask the service how the pending charge stands. Null while it still waits
     * (or cannot be asked now); otherwise the result, the charge forgotten, and
     * after a payment the balance and history fetched fresh.
     */
    async verifyPendingCharge(): Promise<PaymentResult | null> {
      const authority = this.pendingAuthority
      if (!authority) return null
      let status: unknown
      try {
        status = (await walletApi.verifyPayment(authority)).status
      } catch {
        // Unreachable now: the next return to the window asks again.
        return null
      }
      const result = paymentResultOf(status)
      if (result === null || this.pendingAuthority !== authority) return null
      this.pendingAuthority = null
      if (result === 'success') await Promise.all([this.fetchBalance(), this.fetchTransactions()])
      return result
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

    /** The user left the wallet without paying: no return path, no charge to look out for. */
    forgetCharge(): void {
      removeSession(RETURN_AFTER_CHARGE_KEY)
      this.pendingAuthority = null
    },
  },
})
