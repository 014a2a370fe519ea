// Inside the native host the payment page opens in the system browser, and the
// gateway's return to /wallet?payment=… lands in that browser, not in the
// window. So when the window comes back into view with a charge pending, the
// wallet asks the service how the charge ended, and the screen shows the same
// banner a browser return shows. In a browser nothing is listened for.
//   useChargeCheckOnReturn((result) => showPaymentResult(result))
import { useEventListener } from '@vueuse/core'
import { isNativeHost } from '@/platform'
import { useWalletStore } from '@/stores/wallet'
import type { PaymentResult } from '@/domain/wallet/charge'

export function useChargeCheckOnReturn(onResult: (result: PaymentResult) => void): void {
  if (typeof window === 'undefined' || !isNativeHost()) return
  const wallet = useWalletStore()
  // Focus and visibility often change together: one question at a time.
  let asking = false

  async function check(): Promise<void> {
    if (asking || !wallet.pendingAuthority) return
    asking = true
    try {
      const result = await wallet.verifyPendingCharge()
      if (result) onResult(result)
    } finally {
      asking = false
    }
  }

  useEventListener(window, 'focus', () => void check())
  useEventListener(document, 'visibilitychange', () => {
    if (document.visibilityState === 'visible') void check()
  })
}
