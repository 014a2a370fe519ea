// The basket: books and packages to buy at once from the wallet. It belongs to
// the signed-in user and is kept in local storage under a key with their id, so
// it survives restarts and every user finds their own basket after signing in.
// Prices are copied when an item is added; `refreshItems` brings them up to
// date from the catalogue, and items that can no longer be bought are marked
// and left out of the total and the checkout.
//   const cart = useCartStore(); cart.initForUser(); const outcome = cart.add(book)
import { defineStore } from 'pinia'
import * as booksApi from '@/api/books'
import * as cartApi from '@/api/cart'
import { detailText, errorDetail, errorMessage, errorStatus } from '@/api/client'
import * as packagesApi from '@/api/packages'
import type { BookRecord, CheckoutAnswer, Id, PackageRecord } from '@/api/types'
import { readLocal, writeLocal } from '@/platform/storage'
import { t } from '@/plugins/i18n'
import { useAuthStore } from '@/stores/auth'
import { useBooksStore } from '@/stores/books'
import type { ItemType } from '@/domain/books/catalog'
import {
  itemKey,
  missingItemOf,
  refreshBasket,
  type CartItem,
  type ItemLookup,
} from '@/domain/cart/basketRefresh'

export type { CartItem }

/** Local storage key prefix; the user's id follows. */
export const CART_KEY_PREFIX = 'quillmere_cart_'

export type AddRefusal = 'auth' | 'invalid' | 'package_only' | 'owned' | 'duplicate'

/** What an addition did: `ok`, or why not. `toggle` also says whether the item is now in. */
export interface AddOutcome {
  ok: boolean
  reason?: AddRefusal
  added?: boolean
}

export interface AddOptions {
  owned?: boolean
}

type CartBook = Pick<BookRecord, 'id' | 'title' | 'price'> &
  Partial<Pick<BookRecord, 'sale_mode' | 'cover_image_sm' | 'cover_image_url'>>
type CartPackage = Pick<PackageRecord, 'id' | 'title' | 'price'> &
  Partial<Pick<PackageRecord, 'cover_image_sm' | 'cover_image_url' | 'book_count'>>

export type CheckoutResult = CheckoutAnswer | { insufficient: true } | null

/** How the basket compares with the catalogue now: as it was, changed, or not checked (with why). */
export type RefreshOutcome = 'same' | 'changed' | { failure: string }

async function lookUp(item: CartItem): Promise<ItemLookup> {
  try {
    const record =
      item.type === 'package' ? await packagesApi.getPackage(item.id) : await booksApi.getBook(item.id)
    return { record }
  } catch (failure) {
    return errorStatus(failure) === 404 ? { missing: true } : { failure }
  }
}

function toNumber(value: unknown): number {
  const n = typeof value === 'string' && !value.trim() ? NaN : Number(value)
  return Number.isFinite(n) ? n : 0
}

function hasId(value: unknown): value is Id {
  return (typeof value === 'string' && value !== '') || (typeof value === 'number' && Number.isFinite(value))
}

/** A stored entry as a cart item, or null when it has no id. */
export function normaliseCartItem(entry: unknown): CartItem | null {
  if (!entry || typeof entry !== 'object') return null
  const raw = entry as Record<string, unknown>
  if (!hasId(raw.id)) return null
  const text = (value: unknown) => (typeof value === 'string' && value ? value : null)
  return {
    type: raw.type === 'package' ? 'package' : 'book',
    id: raw.id,
    title: typeof raw.title === 'string' ? raw.title : '',
    price: toNumber(raw.price),
    cover_image_sm: text(raw.cover_image_sm),
    cover_image_url: text(raw.cover_image_url),
    book_count: Math.trunc(toNumber(raw.book_count)),
  }
}

/** A stored basket: an empty one when the text is missing, unreadable or not a list. */
export function parseStoredCart(raw: string | null): CartItem[] {
  if (!raw) return []
  try {
    const value: unknown = JSON.parse(raw)
    if (!Array.isArray(value)) return []
    return value.map(normaliseCartItem).filter((item): item is CartItem => item !== null)
  } catch {
    return []
  }
}

function signedInUserId(): Id | null {
  const auth = useAuthStore()
  const id = auth.isAuthenticated ? auth.user?.id : null
  return hasId(id) ? id : null
}

export const useCartStore = defineStore('cart', {
  state: () => ({
    items: [] as CartItem[],
    loading: false,
    error: null as string | null,
    lastMessage: null as string | null,
    pulseId: 0,
    /** Whose basket `items` is; an addition for someone else reloads first. */
    ownerId: null as Id | null,
    /** Keys (type and id) of the items that can no longer be bought. */
    unavailable: [] as string[],
  }),

  getters: {
    count: (state): number => state.items.length,
    bookIds: (state): Id[] => state.items.filter((item) => item.type === 'book').map((item) => item.id),
    packageIds: (state): Id[] => state.items.filter((item) => item.type === 'package').map((item) => item.id),
    isUnavailable:
      (state) =>
      (item: Pick<CartItem, 'type' | 'id'>): boolean =>
        state.unavailable.includes(itemKey(item.type, item.id)),
    /** The items a checkout buys: all but the ones that can no longer be bought. */
    payable(state): CartItem[] {
      return state.items.filter((item) => !state.unavailable.includes(itemKey(item.type, item.id)))
    },
    /** What a checkout costs: the prices of the payable items. */
    total(): number {
      return this.payable.reduce((sum, item) => sum + toNumber(item.price), 0)
    },
    has:
      (state) =>
      (id: Id, type: ItemType = 'book'): boolean =>
        state.items.some((item) => item.type === type && item.id === id),
  },

  actions: {
    /** Load the signed-in user's basket; nobody signed in means an empty one in memory. */
    initForUser(): void {
      const userId = signedInUserId()
      this.ownerId = userId
      this.items = userId === null ? [] : parseStoredCart(readLocal(CART_KEY_PREFIX + userId))
      this.unavailable = []
    },

    _persist(): void {
      if (this.ownerId === null) return
      writeLocal(CART_KEY_PREFIX + this.ownerId, JSON.stringify(this.items))
    },

    /** The common refusals of both additions; makes sure the items are this user's. */
    _refuse(record: { id?: unknown } | null | undefined): AddOutcome | null {
      const userId = signedInUserId()
      if (userId === null) return { ok: false, reason: 'auth' }
      if (userId !== this.ownerId) this.initForUser()
      if (!record || !hasId(record.id)) return { ok: false, reason: 'invalid' }
      return null
    },

    _refused(reason: AddRefusal, messageKey: string): AddOutcome {
      this.lastMessage = t(messageKey)
      return { ok: false, reason }
    },

    _append(item: CartItem): AddOutcome {
      this.items.push(item)
      this._persist()
      this.pulseId++
      this.lastMessage = t('cart.added')
      return { ok: true }
    },

    /** Add a book, unless it is sold only in packages, owned or already in the basket. */
    add(book: CartBook | null | undefined, options: AddOptions = {}): AddOutcome {
      const refusal = this._refuse(book)
      if (refusal || !book) return refusal ?? { ok: false, reason: 'invalid' }
      if ((book.sale_mode ?? 'individual') === 'package_only')
        return this._refused('package_only', 'cart.packageOnly')
      if (options.owned === true || useBooksStore().ownsBook(book.id))
        return this._refused('owned', 'cart.alreadyOwned')
      if (this.has(book.id, 'book')) return this._refused('duplicate', 'cart.alreadyInCart')
      return this._append({
        type: 'book',
        id: book.id,
        title: book.title ?? '',
        price: toNumber(book.price),
        cover_image_sm: book.cover_image_sm ?? null,
        cover_image_url: book.cover_image_url ?? null,
        book_count: 0,
      })
    },

    /** Add a package, unless it is owned or already in the basket. */
    addPackage(pack: CartPackage | null | undefined, options: AddOptions = {}): AddOutcome {
      const refusal = this._refuse(pack)
      if (refusal || !pack) return refusal ?? { ok: false, reason: 'invalid' }
      if (options.owned === true) return this._refused('owned', 'cart.alreadyOwnedPackage')
      if (this.has(pack.id, 'package')) return this._refused('duplicate', 'cart.alreadyInCart')
      return this._append({
        type: 'package',
        id: pack.id,
        title: pack.title ?? '',
        price: toNumber(pack.price),
        cover_image_sm: pack.cover_image_sm ?? null,
        cover_image_url: pack.cover_image_url ?? null,
        book_count: Math.trunc(toNumber(pack.book_count)),
      })
    },

    remove(id: Id, type: ItemType = 'book'): void {
      this.items = this.items.filter((item) => !(item.type === type && item.id === id))
      this.unavailable = this.unavailable.filter((key) => key !== itemKey(type, id))
      this._persist()
    },

    clear(): void {
      this.items = []
      this.unavailable = []
      this._persist()
    },

    /**
     * Look every item up in the catalogue again: today's titles and prices
     * replace the copies, items gone or sold only in packages are marked,
     * items the user owns by now leave. Nothing changes when an item cannot be
     * looked up (the failure's text is answered instead).
     */
    async refreshItems(): Promise<RefreshOutcome> {
      const before = [...this.items]
      if (!before.length) return 'same'
      const lookups = await Promise.all(before.map(lookUp))
      const fresh = refreshBasket(before, lookups, this.unavailable)
      if (fresh.failure) return { failure: errorMessage(fresh.failure, t('cart.checkFailed')) }
      // Items added or removed while the lookups ran stay as they are now.
      const byKey = new Map(fresh.items.map((item) => [itemKey(item.type, item.id), item]))
      const looked = new Set(before.map((item) => itemKey(item.type, item.id)))
      this.items = this.items.flatMap((item) => {
        const key = itemKey(item.type, item.id)
        if (!looked.has(key)) return [item]
        return byKey.has(key) ? [byKey.get(key)!] : []
      })
      this.unavailable = fresh.unavailable
      this._persist()
      return fresh.changed ? 'changed' : 'same'
    },

    /** Mark an item that can no longer be bought. */
    markUnavailable(item: Pick<CartItem, 'type' | 'id'>): void {
      const key = itemKey(item.type, item.id)
      if (!this.unavailable.includes(key)) this.unavailable.push(key)
    },

    /** Take a book out when it is in the basket, else add it. */
    toggle(book: CartBook, options: AddOptions = {}): AddOutcome {
      if (this.has(book.id, 'book')) {
        this.remove(book.id, 'book')
        this.lastMessage = t('cart.removed')
        return { ok: true, added: false }
      }
      const outcome = this.add(book, options)
      return { ...outcome, added: outcome.ok }
    },

    /**
     * Buy everything in the basket. Items the service bought or found already
     * owned leave the basket; the others stay for the next attempt. Answers the
     * service's answer, `{ insufficient: true }` on a 402, or null on other failures.
     */
    async checkout(): Promise<CheckoutResult> {
      this.loading = true
      this.error = null
      try {
        const payable = this.payable
        const book_ids = payable.filter((item) => item.type === 'book').map((item) => item.id)
        const package_ids = payable.filter((item) => item.type === 'package').map((item) => item.id)
        if (!book_ids.length && !package_ids.length) {
          this.error = t(this.items.length ? 'cart.nothingAvailable' : 'cart.empty')
          return null
        }
        const answer = await cartApi.checkout({ book_ids, package_ids })
        const list = <T>(value: T[] | null | undefined): T[] => (Array.isArray(value) ? value : [])
        const boughtBooks = list(answer?.purchased).map((entry) => entry.book_id)
        const boughtPackages = list(answer?.purchased_packages).map((entry) => entry.package_id)
        const doneBooks = [...boughtBooks, ...list(answer?.skipped_owned)]
        const donePackages = [...boughtPackages, ...list(answer?.skipped_packages)]
        this.items = this.items.filter((item) =>
          item.type === 'package' ? !donePackages.includes(item.id) : !doneBooks.includes(item.id),
        )
        this._persist()
        const count = new Set(boughtBooks).size + new Set(boughtPackages).size
        this.lastMessage = t('cart.checkoutSuccess', { count })
        return answer
      } catch (failure) {
        // The service names a missing item by its id only: say which one it is.
        const missing = errorStatus(failure) === 404 ? missingItemOf(errorDetail(failure), this.items) : null
        if (missing) this.markUnavailable(missing)
        this.error = missing
          ? t('cart.itemUnavailable', { title: missing.title })
          : (detailText(failure) ?? t('cart.checkoutFailed'))
        return errorStatus(failure) === 402 ? { insufficient: true } : null
      } finally {
        this.loading = false
      }
    },
  },
})
