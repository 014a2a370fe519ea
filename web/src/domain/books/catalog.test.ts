import { describe, expect, it } from 'vitest'
import type { BookRecord, PackageRecord } from '@/api/types'
import { aBook, aPackage } from '@/testing/records'
import {
  catalogKey,
  isItemOwned,
  mergeCatalog,
  sortCatalog,
  type CatalogItem,
  type SortOrder,
} from './catalog'

const book = (id: string, fields: Partial<BookRecord> = {}) =>
  aBook({ id, price: 0, created_at: '2024-01-01T00:00:00Z', ...fields })
const pack = (id: string, fields: Partial<PackageRecord> = {}) =>
  aPackage({ id, title: `Pack ${id}`, price: 0, created_at: '2024-01-01T00:00:00Z', ...fields })

const keys = (items: CatalogItem[]) => items.map(catalogKey)

describe('mergeCatalog', () => {
  it('puts books before packages and keys them by type and id', () => {
    expect(keys(mergeCatalog([book('1'), book('2')], [pack('1')]))).toEqual(['book:1', 'book:2', 'package:1'])
  })
})

describe('sortCatalog', () => {
  const items = mergeCatalog(
    [
      book('9', { price: 0 }),
      book('3', { price: 50_000, title: 'Zygoma', created_at: '2024-03-01T00:00:00Z' }),
      book('4', { price: 20_000, title: 'Anatomy', featured: true }),
      book('5', { price: undefined as unknown as number, title: 'Endo', created_at: 'not a date' }),
    ],
    [
      pack('10', { price: 0 }),
      pack('7', { price: 90_000, title: 'Bundle', featured: true, created_at: '2023-01-01T00:00:00Z' }),
    ],
  )

  it.each<[SortOrder, string[]]>([
    // featured first (the older featured package too), then newer first, then id as text
    // featured first (the older featured package too), then newer first, then ids as text
    ['default', ['book:4', 'package:7', 'book:3', 'package:10', 'book:9', 'book:5']],
    // a missing price counts as 0; equal prices go by date, then "10" before "9"
    ['price-asc', ['package:10', 'book:9', 'book:5', 'book:4', 'book:3', 'package:7']],
    ['price-desc', ['package:7', 'book:3', 'book:4', 'package:10', 'book:9', 'book:5']],
    ['title', ['book:4', 'book:9', 'package:7', 'book:5', 'package:10', 'book:3']],
  ])('orders by %s with the shared tie-break', (order, expected) => {
    expect(keys(sortCatalog(items, order, 'en'))).toEqual(expected)
  })
})

describe('isItemOwned', () => {
  const library = new Set(['3'])
  const ownsBook = (id: string | number) => library.has(String(id))
  const [libraryBook, otherBook, ownedPackage, newPackage] = mergeCatalog(
    [book('3'), book('4', { owned: true })],
    [pack('1', { owned: true }), pack('2')],
  ) as [CatalogItem, CatalogItem, CatalogItem, CatalogItem]

  it.each([
    ['a book in the library', libraryBook, true, true],
    ['a book outside the library, whatever its own mark says', otherBook, true, false],
    ['a package marked owned', ownedPackage, true, true],
    ['a package not marked', newPackage, true, false],
    ['a library book for a guest', libraryBook, false, false],
    ['an owned package for a guest', ownedPackage, false, false],
  ])('%s', (_case, item, signedIn, owned) => {
    expect(isItemOwned(item, { signedIn, ownsBook })).toBe(owned)
  })
})
