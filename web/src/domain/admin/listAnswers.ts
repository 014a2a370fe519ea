// How the console reads list and upload answers. The service sends
// `{ users | books, total }` and `{ book, … }`; a bare list, a missing total, or
// a cover answer carrying only the new address are read too, so a list or a
// cover never goes blank over an answer of another shape.
import type { BookRecord } from '@/api/types'

/** A list answer as the cached list and its total: a bare list counts itself, a missing total is 0. */
export function normaliseList<T>(body: unknown, key: string): { items: T[]; total: number } {
  if (Array.isArray(body)) return { items: body as T[], total: body.length }
  const fields = body && typeof body === 'object' ? (body as Record<string, unknown>) : {}
  const items = fields[key]
  const total = fields.total
  return { items: Array.isArray(items) ? (items as T[]) : [], total: typeof total === 'number' ? total : 0 }
}

/** What a cover answer may hold: the book, or the book's fields themselves, and the new address. */
export type CoverAnswer = Partial<BookRecord> & {
  book?: Partial<BookRecord> | null
  cover_image_url?: string | null
  file_path?: string | null
}

/** The changes a cover answer makes to the book uploaded to: its record, with the first cover address it names. */
export function coverChanges(body: CoverAnswer | null | undefined): Partial<BookRecord> {
  const record: Partial<BookRecord> = body?.book ?? body ?? {}
  const cover = record.cover_image_url || body?.cover_image_url || body?.file_path
  return cover ? { ...record, cover_image_url: cover } : { ...record }
}
