// What a reader visit may show: the page count, the readable pages (all when
// entitled, else the preview), the page asked for in the address and the
// cache key of a page. Pure functions, so the rules are tested as tables.
import type { BookRecord } from '@/api/types'

/** The fields of a book record the reader reads. */
export type ReaderBook = Pick<BookRecord, 'id' | 'title'> &
  Partial<Pick<BookRecord, 'page_count' | 'owned' | 'published' | 'preview_pages'>>

function wholeNumber(value: unknown): number {
  const number = Number(value)
  return Number.isFinite(number) ? Math.floor(number) : 0
}

/** The book's page count; 1 when it is missing or 0. */
export function pageCountOf(book: ReaderBook): number {
  const count = wholeNumber(book.page_count)
  return count >= 1 ? count : 1
}

/** Whether the record alone entitles the reader: owned, or an administrator on an unpublished book. */
export function entitledByRecord(book: ReaderBook, isAdmin: boolean): boolean {
  return book.owned === true || (isAdmin && book.published === false)
}

/** The highest page that may be requested: 1 without a book, every page when entitled, else the preview. */
export function readablePageCount(book: ReaderBook | null, pageCount: number, entitled: boolean): number {
  if (!book) return 1
  if (entitled) return pageCount
  const preview = Math.max(0, wholeNumber(book.preview_pages))
  return preview <= 0 ? 0 : Math.min(preview, pageCount)
}

/** Reading the free preview: not entitled, but some pages are readable (never before the book arrives). */
export function isPreviewMode(hasBook: boolean, entitled: boolean, readable: number): boolean {
  return hasBook && !entitled && readable > 0
}

/**
 * The page named by the `page` query: its leading integer when that is at
 * least 1, else 1; null when the address has no `page` query at all.
 */
export function pageFromQuery(query: unknown): number | null {
  const value = Array.isArray(query) ? query[0] : query
  if (value === undefined) return null
  const page = Number.parseInt(String(value ?? ''), 10)
  return Number.isFinite(page) && page >= 1 ? page : 1
}

/** `page` held within 1..readable (1 when nothing is readable). */
export function clampPage(page: number, readable: number): number {
  return Math.min(Math.max(1, Math.floor(page) || 1), Math.max(1, readable))
}

/** Cache key of a page: the book id from the route, a colon, the page number. */
export function pageKey(bookId: string, page: number): string {
  return `${bookId}:${page}`
}
