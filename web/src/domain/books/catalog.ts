// The store's grid items: catalog books and packages in one list, the four
// sort orders with their shared tie-break, and which items count as owned.
//   sortCatalog(mergeCatalog(books, packages), 'price-asc', 'fa')
import type { BookRecord, Id, PackageRecord } from '@/api/types'
import { localeTag } from '@/utils/format'

export type ItemType = 'book' | 'package'

/** A grid item: a record with its item type; type and id together identify it. */
export type CatalogItem =
  { itemType: 'book'; record: BookRecord } | { itemType: 'package'; record: PackageRecord }

export const SORT_ORDERS = ['default', 'price-asc', 'price-desc', 'title'] as const
export type SortOrder = (typeof SORT_ORDERS)[number]

/** Books first, then packages, each in the order the service gave them. */
export function mergeCatalog(books: BookRecord[], packages: PackageRecord[]): CatalogItem[] {
  return [
    ...books.map((record) => ({ itemType: 'book' as const, record })),
    ...packages.map((record) => ({ itemType: 'package' as const, record })),
  ]
}

/** A key unique across books and packages, for lists and lookups. */
export function catalogKey(item: CatalogItem): string {
  return `${item.itemType}:${item.record.id}`
}

function time(value: string | null | undefined): number {
  const parsed = value ? Date.parse(value) : NaN
  return Number.isNaN(parsed) ? 0 : parsed
}

function price(value: unknown): number {
  const n = Number(value ?? 0)
  return Number.isFinite(n) ? n : 0
}

// Collators are costly to make and the grid sorts on every change: one per locale, made when first needed.
const collators = new Map<string, Intl.Collator>()

function collatorFor(tag: string | undefined): Intl.Collator {
  const key = tag ?? ''
  let collator = collators.get(key)
  if (!collator) {
    collator = new Intl.Collator(tag)
    collators.set(key, collator)
  }
  return collator
}

/**
 * A sorted copy of `items`. Every order ends with the same tie-break: newer
 * `created_at` first (missing or unreadable dates count as 0), then the ids
 * compared as text in locale order, so "10" comes before "9".
 */
export function sortCatalog(items: CatalogItem[], order: SortOrder, language?: string): CatalogItem[] {
  const collator = collatorFor(localeTag(language))
  const tieBreak = (a: CatalogItem, b: CatalogItem) =>
    time(b.record.created_at) - time(a.record.created_at) ||
    collator.compare(String(a.record.id), String(b.record.id))
  const primary: Record<SortOrder, (a: CatalogItem, b: CatalogItem) => number> = {
    default: (a, b) => Number(!!b.record.featured) - Number(!!a.record.featured),
    'price-asc': (a, b) => price(a.record.price) - price(b.record.price),
    'price-desc': (a, b) => price(b.record.price) - price(a.record.price),
    title: (a, b) => collator.compare(a.record.title ?? '', b.record.title ?? ''),
  }
  const compare = primary[order] ?? primary.default
  return [...items].sort((a, b) => compare(a, b) || tieBreak(a, b))
}

export interface Ownership {
  signedIn: boolean
  /** Whether a book is in the user's library. */
  ownsBook(id: Id): boolean
}

/** Nothing is owned by a guest; a package by its own `owned`, a book by the library. */
export function isItemOwned(item: CatalogItem, ownership: Ownership): boolean {
  if (!ownership.signedIn) return false
  return item.itemType === 'package' ? item.record.owned === true : ownership.ownsBook(item.record.id)
}
