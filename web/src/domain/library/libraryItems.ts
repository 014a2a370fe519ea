// What the library screen lists: the owned packages first, then the owned books
// that are in none of those packages. Items are told apart by type and id.
//   libraryItems(packagesAnswer.packages, books.myLibrary)
import type { BookRecord, PackageRecord } from '@/api/types'

export type LibraryItem =
  { type: 'package'; key: string; record: PackageRecord } | { type: 'book'; key: string; record: BookRecord }

export function libraryItems(
  packages: readonly PackageRecord[],
  books: readonly BookRecord[],
): LibraryItem[] {
  const owned = packages.filter((entry) => entry.owned === true)
  const inPackages = new Set(
    owned.flatMap((entry) => (Array.isArray(entry.book_ids) ? entry.book_ids : []).map(String)),
  )
  return [
    ...owned.map((record): LibraryItem => ({ type: 'package', key: `package-${record.id}`, record })),
    ...books
      .filter((book) => !inPackages.has(String(book.id)))
      .map((record): LibraryItem => ({ type: 'book', key: `book-${record.id}`, record })),
  ]
}
