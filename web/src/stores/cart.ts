// The basket: books and packages to buy at once from the wallet. It belongs to
// the signed-in user and is kept in local storage under a key with their id, so
// it survives restarts and every user finds their own basket after signing in.
//   const cart = useCartStore(); cart.initForUser(); const outcome = cart.add(book)
import { defineStore } from 'pinia'
import * as cartApi from '@/api/cart'
import { detailText, errorStatus } from '@/api/client'
import type { BookRecord, CheckoutAnswer, Id, PackageRecord } from '@/api/types'
import { readLocal, writeLocal } from '@/platform/storage'
import { t } from '@/plugins/i18n'
import { useAuthStore } from '@/stores/auth'
import { useBooksStore } from '@/stores/books'
import type { ItemType } from '@/domain/books/catalog'

/** Local storage key prefix; the user's id follows. */
export const CART_KEY_PREFIX = 'quillmere_cart_'

export interface CartItem {
  type: ItemType
  id: Id
  title: string
  price: number
  cover_image_sm: string | null
  cover_image_url: string | null
  book_count: number
}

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
  Partial<Pick<PackageRecord, 'cover_image_url' | 'book_count'>>

export type CheckoutResult = CheckoutAnswer | { insufficient: true } | null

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
  }),

  getters: {
    count: (state): number => state.items.length,
    bookIds: (state): Id[] => state.items.filter((item) => item.type === 'book').map((item) => item.id),
    packageIds: (state): Id[] => state.items.filter((item) => item.type === 'package').map((item) => item.id),
    total: (state): number => state.items.reduce((sum, item) => sum + toNumber(item.price), 0),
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
        cover_image_sm: null,
        cover_image_url: pack.cover_image_url ?? null,
        book_count: Math.trunc(toNumber(pack.book_count)),
      })
    },

    remove(id: Id, type: ItemType = 'book'): void {
      this.items = this.items.filter((item) => !(item.type === type && item.id === id))
      this._persist()
    },

    clear(): void {
      this.items = []
      this._persist()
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
        const book_ids = this.bookIds
        const package_ids = this.packageIds
        if (!book_ids.length && !package_ids.length) {
          this.error = t('cart.empty')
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
        this.error = detailText(failure) ?? t('cart.checkoutFailed')
        return errorStatus(failure) === 402 ? { insufficient: true } : null
      } finally {
        this.loading = false
      }
    },
  },
})
