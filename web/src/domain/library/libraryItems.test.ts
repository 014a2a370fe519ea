import { describe, expect, it } from 'vitest'
import { aBook, aPackage } from '@/testing/records'
import { libraryItems } from './libraryItems'

const book = (id: number) => aBook({ id })
const pack = (id: number, bookIds: (number | string)[], owned = true) =>
  aPackage({ id, book_ids: bookIds, owned })

describe('library items', () => {
  it('lists owned packages first and hides the books inside them', () => {
    const items = libraryItems([pack(1, [10, 11, 12])], [book(10), book(11), book(12), book(20)])
    expect(items.map((item) => item.key)).toEqual(['package-1', 'book-20'])
  })

  it('ignores packages not owned, and matches ids given as text', () => {
    const items = libraryItems([pack(2, [10], false), pack(3, ['11'])], [book(10), book(11)])
    expect(items.map((item) => item.key)).toEqual(['package-3', 'book-10'])
  })
})
