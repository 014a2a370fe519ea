import { describe, expect, it } from 'vitest'
import { readUnsentMarks, unsentMarksKey } from './unsentMarks'

const stroke = {
  page_number: 3,
  text: '{"type":"pen"}',
  color: '#1D4ED8',
  x_percent: 1,
  y_percent: 2,
  w_percent: 3,
  h_percent: null,
}

describe('unsent marks as kept', () => {
  it.each([
    ['nothing', null, null],
    ['text that is not JSON', '{oops', null],
    ['an empty set', '{"records":[],"deletions":[]}', null],
    [
      'records and deletions',
      JSON.stringify({ records: [stroke], deletions: [41, '42'] }),
      { records: [stroke], deletions: [41, '42'] },
    ],
    [
      'unusable entries, which are left out',
      JSON.stringify({
        records: [
          stroke,
          { ...stroke, page_number: 0 },
          { ...stroke, text: 5 },
          { ...stroke, x_percent: 'a' },
        ],
        deletions: [41, null, '', {}],
      }),
      { records: [stroke], deletions: [41] },
    ],
  ])('read from %s', (_case, text, marks) => {
    expect(readUnsentMarks(text)).toEqual(marks)
  })

  it('are kept apart per user and book', () => {
    expect(new Set([unsentMarksKey(7, 12), unsentMarksKey(7, 13), unsentMarksKey(8, 12)]).size).toBe(3)
  })
})
