// The basket and wallet stores as the layouts see them. Those stores belong to
// the shop screens; they are picked up here when present in the build, so the
// layouts run (without a basket badge, balance or saved basket) before they exist.
import type { Ref } from 'vue'
import { computed, ref } from 'vue'

interface CartStoreLike {
  items: unknown[]
  pulseId: number
  initForUser(): unknown
}

interface WalletStoreLike {
  balance: number
  fetchBalance(): Promise<unknown> | unknown
}

const cartModules = import.meta.glob<{ useCartStore?: () => CartStoreLike }>('@/stores/cart.ts', {
  eager: true,
})
const walletModules = import.meta.glob<{ useWalletStore?: () => WalletStoreLike }>('@/stores/wallet.ts', {
  eager: true,
})

const useCartStore = Object.values(cartModules)[0]?.useCartStore
const useWalletStore = Object.values(walletModules)[0]?.useWalletStore

export interface ShopStores {
  /** Number of items in the basket. */
  cartCount: Readonly<Ref<number>>
  /** The basket's pulse counter: grows on every successful addition. */
  cartPulse: Readonly<Ref<number>>
  /** Load the signed-in user's saved basket. */
  initCart(): Promise<void>
  /** Empty the basket in memory only; the user's saved basket stays in storage. */
  forgetCartInMemory(): void
  /** Start loading the wallet balance, without waiting for it. */
  startBalanceFetch(): void
  /** The wallet balance in Rials; null while no wallet store is built in. */
  balance: Readonly<Ref<number | null>>
  /** Load the wallet balance and wait for it; failures stay with the wallet store. */
  fetchBalance(): Promise<void>
}

export function useShopStores(): ShopStores {
  const cart = useCartStore?.()
  const wallet = useWalletStore?.()
  const none = ref(0)
  const noBalance = ref(null)
  return {
    cartCount: cart ? computed(() => cart.items.length) : none,
    cartPulse: cart ? computed(() => cart.pulseId) : none,
    async initCart() {
      await cart?.initForUser()
    },
    forgetCartInMemory() {
      if (cart) cart.items = []
    },
    startBalanceFetch() {
      if (!wallet) return
      Promise.resolve()
        .then(() => wallet.fetchBalance())
        .catch(() => {
          // The wallet screen shows balance failures; the layout only starts the fetch.
        })
    },
    balance: wallet ? computed(() => wallet.balance) : noBalance,
    async fetchBalance() {
      try {
        await wallet?.fetchBalance()
      } catch {
        // The wallet store keeps its own error; the last balance stays on screen.
      }
    },
  }
}
