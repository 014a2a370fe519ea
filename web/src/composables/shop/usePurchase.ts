// Buying from the wallet, the one way the book, package and basket screens do
// it: compare the balance, ask to charge the wallet or to confirm, buy through
// the item's store or API call, then fetch the balance and the library again.
// The screens render the confirmation and the charge dialog from its state.
//   const { confirming, charging, amount, start, confirm } = usePurchase(() => ({ type: 'book', id, price }))
//   <ConfirmDialog v-if="confirming" v-model="confirming" @confirm="confirm" />
//   <ChargeWalletModal v-model="charging" :required-amount="amount" … />
import { computed, ref, toValue, type MaybeRefOrGetter } from 'vue'
import { detailText, errorStatus } from '@/api/client'
import * as packagesApi from '@/api/packages'
import type { Id } from '@/api/types'
import { t } from '@/plugins/i18n'
import { useBooksStore } from '@/stores/books'
import { useCartStore } from '@/stores/cart'
import { useWalletStore } from '@/stores/wallet'

/** What is being bought: one book, one package, or everything in the basket. */
export type PurchaseTarget =
  { type: 'book'; id: Id; price: number } | { type: 'package'; id: Id; price: number } | { type: 'basket' }

/** How a confirmation ended: bought, sent to charge the wallet, refused, or ignored while one runs. */
export type PurchaseOutcome = 'bought' | 'charge' | 'failed' | 'busy'

export interface PurchaseOptions {
  /** Called once the item is bought, before the balance and library are fetched again. */
  onBought?: () => void
}

/** One attempt at the service; `message` (when given) replaces the message line. */
type Attempt = { bought: true; message?: string | null } | { insufficient: true } | { failure: string | null }

interface Shop {
  books: ReturnType<typeof useBooksStore>
  cart: ReturnType<typeof useCartStore>
  wallet: ReturnType<typeof useWalletStore>
}

/** How each kind of item is bought and what is fetched again afterwards. */
interface Plan {
  /** Compare a balance fetched after the confirmation instead of the one on hand before asking. */
  freshBalance: boolean
  /** Forget what the previous attempt left behind. */
  reset(): void
  buy(): Promise<Attempt>
  refresh(): Promise<unknown>
}

function planFor(target: PurchaseTarget, { books, cart, wallet }: Shop): Plan {
  switch (target.type) {
    case 'book':
      return {
        freshBalance: false,
        reset: () => {},
        // The store reloads the library itself once the book is bought.
        buy: async () =>
          (await books.purchase(target.id))
            ? { bought: true }
            : { failure: books.error ?? t('errors.purchaseFailed') },
        refresh: () => wallet.fetchBalance(),
      }
    case 'package':
      return {
        freshBalance: true,
        reset: () => {},
        async buy() {
          try {
            await packagesApi.purchasePackage(target.id)
            return { bought: true, message: t('packages.purchaseSuccess') }
          } catch (failure) {
            if (errorStatus(failure) === 402) return { insufficient: true }
            return { failure: detailText(failure) ?? t('packages.purchaseFailed') }
          }
        },
        async refresh() {
          cart.remove(target.id, 'package')
          await wallet.fetchBalance()
          await books.fetchLibrary()
        },
      }
    case 'basket':
      return {
        freshBalance: false,
        reset: () => (cart.error = null),
        async buy() {
          const answer = await cart.checkout()
          if (answer && 'insufficient' in answer) return { insufficient: true }
          // A refusal is also the basket's `error`, which its summary shows.
          return answer?.success ? { bought: true, message: cart.lastMessage } : { failure: cart.error }
        },
        refresh: () => Promise.all([wallet.fetchBalance(), books.fetchLibrary()]),
      }
  }
}

export function usePurchase(target: MaybeRefOrGetter<PurchaseTarget>, options: PurchaseOptions = {}) {
  const shop: Shop = { books: useBooksStore(), cart: useCartStore(), wallet: useWalletStore() }

  const confirming = ref(false)
  const charging = ref(false)
  const purchasing = ref(false)
  /** The outcome to show: a success or why the purchase failed (`failed`). */
  const message = ref<string | null>(null)
  const failed = ref(false)

  /** What the purchase costs, and so what the charge dialog asks to cover. */
  const amount = computed(() => {
    const item = toValue(target)
    return item.type === 'basket' ? shop.cart.total : item.price
  })
  const balanceShort = () => shop.wallet.balance < amount.value
  const plan = () => planFor(toValue(target), shop)

  function show(text: string | null, isFailure = false): void {
    message.value = text
    failed.value = isFailure
  }

  function openCharge(): PurchaseOutcome {
    charging.value = true
    return 'charge'
  }

  /**
   * The buy button: the charge dialog when the balance on hand is short, else the
   * confirmation (a package's balance is only compared once it is confirmed).
   */
  function start(): void {
    const current = plan()
    current.reset()
    show(null)
    if (!current.freshBalance && balanceShort()) openCharge()
    else confirming.value = true
  }

  /** The confirmation: buy, then fetch the balance and the library again. Ignored while one runs. */
  async function confirm(): Promise<PurchaseOutcome> {
    if (purchasing.value) return 'busy'
    purchasing.value = true
    try {
      const current = plan()
      if (current.freshBalance) {
        await shop.wallet.fetchBalance()
        if (balanceShort()) return openCharge()
      }
      const attempt = await current.buy()
      if ('insufficient' in attempt) return openCharge()
      if ('failure' in attempt) {
        show(attempt.failure, true)
        return 'failed'
      }
      if (attempt.message !== undefined) show(attempt.message)
      options.onBought?.()
      await current.refresh()
      return 'bought'
    } finally {
      purchasing.value = false
    }
  }

  return { confirming, charging, purchasing, message, failed, amount, start, confirm }
}
