// Marks the service has not got yet, in the form they are kept between reader
// visits: the records still to be created (the fields they are sent with) and
// the ids still to be deleted. Kept as JSON text; anything unreadable in it is
// left out rather than sent.
//   const kept = readUnsentMarks(text)        // null when nothing usable is kept
//   const text = hasUnsentMarks(pending) ? JSON.stringify(pending) : null
import type { Id, NewHighlight } from '@/api/types'

/** A record to create, without the book (the book is part of where it is kept). */
export type UnsentRecord = Omit<NewHighlight, 'book_id'>

export interface UnsentMarks {
  records: UnsentRecord[]
  deletions: Id[]
}

export const NO_UNSENT_MARKS: UnsentMarks = { records: [], deletions: [] }

export function hasUnsentMarks(marks: UnsentMarks): boolean {
  return marks.records.length > 0 || marks.deletions.length > 0
}

/** Storage key of a user's unsent marks in one book. */
export function unsentMarksKey(userId: Id, bookId: Id): string {
  return `quillmere_reader_unsent_${userId}_${bookId}`
}

const isId = (value: unknown): value is Id =>
  (typeof value === 'number' && Number.isFinite(value)) || (typeof value === 'string' && value !== '')

const isBoxValue = (value: unknown): value is number | null =>
  value === null || (typeof value === 'number' && Number.isFinite(value))

function readRecord(value: unknown): UnsentRecord | null {
  if (!value || typeof value !== 'object') return null
  const record = value as Record<string, unknown>
  const { page_number, text, color, x_percent, y_percent, w_percent, h_percent } = record
  if (!Number.isInteger(page_number) || (page_number as number) < 1) return null
  if (typeof text !== 'string' || typeof color !== 'string') return null
  if (![x_percent, y_percent, w_percent, h_percent].every(isBoxValue)) return null
  return { page_number, text, color, x_percent, y_percent, w_percent, h_percent } as UnsentRecord
}

/** The marks kept in `text`, or null when it holds none that can be used. */
export function readUnsentMarks(text: string | null): UnsentMarks | null {
  if (!text) return null
  let value: unknown
  try {
    value = JSON.parse(text)
  } catch {
    return null
  }
  if (!value || typeof value !== 'object') return null
  const { records, deletions } = value as Record<string, unknown>
  const marks: UnsentMarks = {
    records: Array.isArray(records)
      ? records.map(readRecord).filter((record): record is UnsentRecord => record !== null)
      : [],
    deletions: Array.isArray(deletions) ? deletions.filter(isId) : [],
  }
  return hasUnsentMarks(marks) ? marks : null
}

/** The same mark: a save that reached the service just before the reader closed is not sent twice. */
export function sameMark(a: UnsentRecord, b: UnsentRecord): boolean {
  return a.page_number === b.page_number && a.text === b.text && a.color === b.color
}
