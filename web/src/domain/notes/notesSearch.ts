// The search text the notes screen sends: trimmed, none when empty, and cut to
// what the service takes (200 bytes of UTF-8, so 100 Persian letters), never
// inside a character. A longer search would only be refused.
//   getMyNotes(notesSearchText(query.value))

/** The most the service takes in the notes search, in bytes of UTF-8. */
export const MAX_NOTES_SEARCH_BYTES = 200

export function notesSearchText(typed: string): string | null {
  const text = typed.trim()
  if (!text) return null
  const encoder = new TextEncoder()
  let kept = ''
  let bytes = 0
  for (const character of text) {
    bytes += encoder.encode(character).length
    if (bytes > MAX_NOTES_SEARCH_BYTES) break
    kept += character
  }
  // Cutting may leave a space at the end, which the service would trim anyway.
  return kept.trimEnd() || null
}
