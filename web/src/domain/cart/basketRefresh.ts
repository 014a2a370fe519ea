// The basket against the catalogue as it is now. Prices are copied into the
// basket when an item is added, but the service charges today's prices: before
// the user is asked to pay, every item is looked up again, takes its current
// title and price, and items that can no longer be bought are marked. A
// checkout refused for one missing item names only its id; `missingItemOf`
// finds which basket item that is.
//   const fresh = refreshBasket(cart.items, lookups, cart.unavailable)
//   if (fresh.changed) askAgain(fresh.items)
import type { BookRecord, Id, PackageRecord } from '@/api/types'
import type { ItemType } from '@/domain/books/catalog'

export interface CartItem {
  type: ItemType
  id: Id
  title: string
  price: number
  cover_image_sm: string | null
  cover_image_url: string | null
  book_count: number
}

/** What looking one item up again found: its record, that it is gone, or no answer. */
export type ItemLookup = { record: BookRecord | PackageRecord } | { missing: true } | { failure: unknown }

export interface RefreshedBasket {
  /** The items to keep, with today's titles and prices; owned ones are dropped. */
  items: CartItem[]
  /** Keys (`itemKey`) of the items that can no longer be bought. */
  unavailable: string[]
  /** A price, or whether an item can be bought, differs from before. */
  changed: boolean
  /** The first lookup that got no usable answer: the basket could not be checked. */
  failure: unknown
}

/** Type and id as one key; ids compared as text (stored ids may be numbers). */
export function itemKey(type: ItemType, id: Id): string {
  return `${type}:${String(id)}`
}

function freshItem(item: CartItem, record: BookRecord | PackageRecord): CartItem {
  const price = Number(record.price)
  const fields = record as Partial<BookRecord & PackageRecord>
  return {
    ...item,
    title: typeof record.title === 'string' ? record.title : item.title,
    price: Number.isFinite(price) ? price : 0,
    cover_image_sm: fields.cover_image_sm ?? null,
    cover_image_url: fields.cover_image_url ?? null,
    book_count: item.type === 'package' ? Math.trunc(Number(fields.book_count) || 0) : item.book_count,
  }
}

/** Whether a looked-up item may still be bought from the basket. */
function buyable(item: CartItem, record: BookRecord | PackageRecord): boolean {
  return item.type === 'package' || (record as BookRecord).sale_mode !== 'package_only'
}

/** The basket after looking every item up again (`lookups` in the order of `items`). */
export function refreshBasket(
  items: readonly CartItem[],
  lookups: readonly ItemLookup[],
  unavailableBefore: readonly string[],
): RefreshedBasket {
  const kept: CartItem[] = []
  const unavailable: string[] = []
  let changed = false
  let failure: unknown = null
  items.forEach((item, index) => {
    const key = itemKey(item.type, item.id)
    const wasUnavailable = unavailableBefore.includes(key)
    const lookup = lookups[index]
    if (!lookup || 'failure' in lookup) {
      failure ??= lookup ? lookup.failure : new Error('no answer')
      kept.push(item)
      if (wasUnavailable) unavailable.push(key)
      return
    }
    if ('missing' in lookup || !buyable(item, lookup.record)) {
      kept.push(item)
      unavailable.push(key)
      changed ||= !wasUnavailable
      return
    }
    // Already the user's (bought elsewhere meanwhile): the service would skip it.
    if (lookup.record.owned === true) {
      changed = true
      return
    }
    const fresh = freshItem(item, lookup.record)
    kept.push(fresh)
    changed ||= wasUnavailable || fresh.price !== item.price
  })
  return { items: kept, unavailable, changed, failure }
}

/**
 * The basket item a refused checkout names ("Book 12 not found", "Package 3
 * not found"), or null when the text names none of them.
 */
export function missingItemOf(detail: unknown, items: readonly CartItem[]): CartItem | null {
  if (typeof detail !== 'string') return null
  const named = /\b(book|package)\s+(\S+)\s+not found/i.exec(detail)
  if (!named) return null
  const key = itemKey(named[1].toLowerCase() as ItemType, named[2])
  return items.find((item) => itemKey(item.type, item.id) === key) ?? null
}
