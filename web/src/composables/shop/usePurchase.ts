// Buying from the wallet, the one way the book, package and basket screens do
// it: compare the balance, ask to charge the wallet or to confirm, buy through
// the item's store or API call, then fetch the balance and the library again.
// A balance that was never loaded is fetched first, never taken as 0. The
// basket's items are looked up again before asking and again before buying:
// when a price or availability changed, the user is asked again (`changed`).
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

/**
 * How a confirmation ended: bought, sent to charge the wallet, refused, asked
 * again because the basket changed, or ignored while one runs.
 */
export type PurchaseOutcome = 'bought' | 'charge' | 'failed' | 'changed' | 'busy'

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
  /** Bring what is bought up to date with the catalogue; absent when nothing can go stale. */
  verify?(): Promise<'same' | 'changed' | { failure: string }>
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
        async refresh() {
          // Bought: it has no place in the basket any more.
          cart.remove(target.id, 'book')
          await wallet.fetchBalance()
        },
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
        verify: () => cart.refreshItems(),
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
  /** The basket differed from the catalogue at the last check: its new total is being asked about. */
  const changed = ref(false)

  /** What the purchase costs, and so what the charge dialog asks to cover. */
  const amount = computed(() => {
    const item = toValue(target)
    return item.type === 'basket' ? shop.cart.total : item.price
  })
  const plan = () => planFor(toValue(target), shop)

  /** Whether the balance is short, fetching it first when it is not known (or `fresh` asks for it); null when it cannot be had. */
  async function balanceShort(fresh: boolean): Promise<boolean | null> {
    const { wallet } = shop
    if ((fresh || wallet.balance === null) && !(await wallet.fetchBalance())) return null
    return wallet.balance === null ? null : wallet.balance < amount.value
  }

  function balanceUnknown(): 'failed' {
    show(shop.wallet.balanceError ?? t('wallet.failedToLoadBalance'), true)
    return 'failed'
  }

  /** Bring the items up to date; false (with the failure shown) when they could not be checked. */
  async function verified(current: Plan): Promise<boolean> {
    if (!current.verify) return true
    const outcome = await current.verify()
    if (typeof outcome === 'object') {
      show(outcome.failure, true)
      return false
    }
    if (outcome === 'changed') changed.value = true
    return true
  }

  function show(text: string | null, isFailure = false): void {
    message.value = text
    failed.value = isFailure
  }

  function openCharge(): PurchaseOutcome {
    charging.value = true
    return 'charge'
  }

  /**
   * The buy button: the charge dialog when the balance is short, else the
   * confirmation (a package's balance is only compared once it is confirmed).
   */
  async function start(): Promise<void> {
    if (purchasing.value) return
    const current = plan()
    current.reset()
    show(null)
    changed.value = false
    purchasing.value = true
    try {
      if (!(await verified(current))) return
      if (current.freshBalance) {
        confirming.value = true
        return
      }
      const short = await balanceShort(false)
      if (short === null) balanceUnknown()
      else if (short) openCharge()
      else confirming.value = true
    } finally {
      purchasing.value = false
    }
  }

  /** The confirmation: buy, then fetch the balance and the library again. Ignored while one runs. */
  async function confirm(): Promise<PurchaseOutcome> {
    if (purchasing.value) return 'busy'
    purchasing.value = true
    try {
      const current = plan()
      changed.value = false
      if (!(await verified(current))) return 'failed'
      // What was confirmed is no longer what would be bought: ask again with the new total.
      if (changed.value) {
        confirming.value = true
        return 'changed'
      }
      if (current.freshBalance) {
        const short = await balanceShort(true)
        if (short === null) return balanceUnknown()
        if (short) return openCharge()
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

  return { confirming, charging, purchasing, message, failed, changed, amount, start, confirm }
}
