// Rules of finding words in a book and of its chapters: which text is worth
// asking for, stepping through the pages found, placing a match's box over the
// page, and which chapter holds a page.

/** Longest query the service takes. */
export const MAX_QUERY_LENGTH = 200

/** The query to send for what the user typed: trimmed, or null when nothing is left or it is too long. */
export function searchQuery(typed: string): string | null {
  const query = typed.trim()
  return query && query.length <= MAX_QUERY_LENGTH ? query : null
}

/**
 * The hit after (`+1`) or before (`-1`) `index` among `count` hits, wrapping at
 * both ends; with no hit chosen yet the first step lands on the first or the
 * last hit. Null when there are none.
 */
export function stepHit(index: number | null, count: number, by: 1 | -1): number | null {
  if (count <= 0) return null
  if (index === null || index < 0 || index >= count) return by > 0 ? 0 : count - 1
  return (index + by + count) % count
}

/** Fractions of the page with a top-left origin. */
export interface PageBox {
  x: number
  y: number
  w: number
  h: number
}

const percent = (fraction: number) => `${Math.round(Math.min(Math.max(fraction, 0), 1) * 1e4) / 100}%`

/** A box's place over the page box as CSS percentages, so it scales with every zoom. */
export function boxStyle(box: PageBox): { left: string; top: string; width: string; height: string } {
  const x = Math.min(Math.max(box.x, 0), 1)
  const y = Math.min(Math.max(box.y, 0), 1)
  return {
    left: percent(x),
    top: percent(y),
    width: percent(Math.min(box.w, 1 - x)),
    height: percent(Math.min(box.h, 1 - y)),
  }
}

/** The index of the chapter holding `page`: the last one (in document order) starting at or before it. */
export function currentChapterIndex(
  chapters: readonly { page_number: number }[],
  page: number,
): number | null {
  let found: number | null = null
  for (const [index, chapter] of chapters.entries()) if (chapter.page_number <= page) found = index
  return found
}
