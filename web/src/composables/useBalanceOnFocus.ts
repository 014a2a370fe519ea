// Inside the native host the payment page opens in the system browser, and the
// user comes back to the window by hand. Screens that show the balance (the
// wallet, the basket) fetch it again when the window regains focus, so a new
// charge shows without a reload. In a browser the gateway returns to the
// wallet page itself, so nothing is listened for there.
//   useBalanceOnFocus()                                  // basket
//   useBalanceOnFocus(() => wallet.fetchTransactions())  // wallet: the history too
import { useEventListener } from '@vueuse/core'
import { isNativeHost } from '@/platform'
import { useWalletStore } from '@/stores/wallet'

export function useBalanceOnFocus(alsoOnFocus?: () => unknown): void {
  if (typeof window === 'undefined' || !isNativeHost()) return
  const wallet = useWalletStore()
  useEventListener(window, 'focus', () => {
    void wallet.fetchBalance()
    void alsoOnFocus?.()
  })
}
