// The notes screen's list: the user's notes and highlighted pages grouped by
// book, the book with the newest entry first and each book's entries newest
// first. The service answers newest first already; sorting again keeps that
// true for any answer, and the stable sort keeps its order among equal times.
//   const groups = groupNotesByBook(answer.notes)
import type { Id, NoteEntry } from '@/api/types'

export interface NoteGroup {
  bookId: Id
  bookTitle: string
  coverImageUrl: string | null
  /** Newest first. */
  entries: NoteEntry[]
}

/** The entry's time; entries without a readable one go last. */
function timeOf(entry: NoteEntry): number {
  const time = Date.parse(entry.created_at)
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time
}

function newerFirst(a: NoteEntry, b: NoteEntry): number {
  const [first, second] = [timeOf(a), timeOf(b)]
  return first === second ? 0 : first > second ? -1 : 1
}

export function groupNotesByBook(notes: readonly NoteEntry[]): NoteGroup[] {
  const groups = new Map<string, NoteGroup>()
  for (const entry of [...notes].sort(newerFirst)) {
    // Ids may come as text or numbers; the same book is one group either way.
    const key = String(entry.book_id)
    let group = groups.get(key)
    if (!group) {
      group = {
        bookId: entry.book_id,
        bookTitle: entry.book_title,
        coverImageUrl: entry.cover_image_url,
        entries: [],
      }
      groups.set(key, group)
    }
    group.entries.push(entry)
  }
  return [...groups.values()]
}
