// The signed-in user's wallet balance. The wallet screen adds its history and
// charging here; the profile and the layouts read the balance.
import { defineStore } from 'pinia'
import * as walletApi from '@/api/wallet'
import { errorMessage } from '@/api/client'
import { t } from '@/plugins/i18n'

export const useWalletStore = defineStore('wallet', {
  state: () => ({
    balance: 0,
    loading: false,
    error: null as string | null,
  }),

  actions: {
    /** Load the balance; on failure the last one stays and `error` says why. */
    async fetchBalance(): Promise<void> {
      this.loading = true
      try {
        this.balance = (await walletApi.getBalance()).balance
        this.error = null
      } catch (failure) {
        this.error = errorMessage(failure, t('common.error'))
      } finally {
        this.loading = false
      }
    },
  },
})
