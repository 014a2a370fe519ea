import { describe, expect, it } from 'vitest'
import { notesSearchText } from './notesSearch'

describe('notes search text', () => {
  it.each([
    ['  apex  ', 'apex'],
    ['   ', null],
    ['a'.repeat(250), 'a'.repeat(200)],
    // Persian letters take two bytes each: 100 fit.
    ['ب'.repeat(150), 'ب'.repeat(100)],
    // Three-byte and four-byte characters are never cut in half.
    ['a' + '€'.repeat(70), 'a' + '€'.repeat(66)],
    ['🦷'.repeat(60), '🦷'.repeat(50)],
  ])('%j is searched as %j', (typed, sent) => {
    expect(notesSearchText(typed)).toBe(sent)
  })
})
