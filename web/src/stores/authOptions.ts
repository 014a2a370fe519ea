// What the service allows at sign-in. Screens keep the answer themselves, so
// each starts from "no e-mail codes" until the service says otherwise.
import { defineStore } from 'pinia'
import * as authApi from '@/api/auth'

export const useAuthOptionsStore = defineStore('authOptions', {
  actions: {
    /** Whether codes may also go to an e-mail address; false when the service cannot be asked. */
    async emailCodesEnabled(): Promise<boolean> {
      try {
        return Boolean((await authApi.getAuthOptions())?.email_otp_enabled)
      } catch {
        return false
      }
    },
  },
})
