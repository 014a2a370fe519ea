// The contents panel's lists: bookmarks filtered by page, the annotated pages
// with their count, colour and icon.
//   annotatedPages(records, cache)  // [{ page: 3, count: 2, color: '#FCD34D', icon: 'mdi:marker' }]
import type { BookmarkRecord } from '@/api/types'
import { type AnnotationCache, type AnnotationRecord, DEFAULT_COLOR } from './annotationRecords'

export interface AnnotatedPage {
  page: number
  count: number
  color: string
  icon: string
}

/** Bookmarks whose page number contains the trimmed query, by page ascending. */
export function filterBookmarks(bookmarks: readonly BookmarkRecord[], query: string): BookmarkRecord[] {
  const q = query.trim()
  return bookmarks
    .filter((bookmark) => String(bookmark.page_number).includes(q))
    .sort((a, b) => a.page_number - b.page_number)
}

function iconOf(record: AnnotationRecord, cache: AnnotationCache): string {
  const parsed = cache.read(record)
  if (parsed.kind === 'text') return 'mdi:form-textbox'
  if (parsed.kind === 'stroke' && parsed.stroke.brush === 'fine') return 'mdi:fountain-pen-tip'
  if (parsed.kind === 'stroke' && parsed.stroke.brush === 'pen') return 'mdi:pencil-outline'
  return 'mdi:marker'
}

/** One entry per annotated page, ascending; colour and icon come from the page's first record. */
export function annotatedPages(
  records: readonly AnnotationRecord[],
  cache: AnnotationCache,
): AnnotatedPage[] {
  const byPage = new Map<number, AnnotatedPage>()
  for (const record of records) {
    const entry = byPage.get(record.page_number)
    if (entry) entry.count++
    else
      byPage.set(record.page_number, {
        page: record.page_number,
        count: 1,
        color: record.color || DEFAULT_COLOR,
        icon: iconOf(record, cache),
      })
  }
  return [...byPage.values()].sort((a, b) => a.page - b.page)
}

export function filterAnnotatedPages(entries: readonly AnnotatedPage[], query: string): AnnotatedPage[] {
  const q = query.trim()
  return entries.filter((entry) => String(entry.page).includes(q))
}
