import { describe, expect, it } from 'vitest'
import { boxStyle, currentChapterIndex, searchQuery, stepHit } from './bookSearch'

describe('book search rules', () => {
  it.each([
    ['  zirconia ', 'zirconia'],
    ['\tمینای دندان\n', 'مینای دندان'],
    ['   ', null],
    ['', null],
    ['a'.repeat(200), 'a'.repeat(200)],
    [` ${'a'.repeat(200)} `, 'a'.repeat(200)],
    ['a'.repeat(201), null],
  ])('query for %j is %j', (typed, query) => expect(searchQuery(typed)).toBe(query))

  it.each([
    [null, 3, 1, 0],
    [null, 3, -1, 2],
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [1, 3, -1, 0],
    [0, 1, 1, 0],
    [5, 3, 1, 0],
    [null, 0, 1, null],
    [0, 0, -1, null],
  ] as const)('from %j among %d, step %d lands on %j', (index, count, by, landed) =>
    expect(stepHit(index, count, by)).toBe(landed),
  )

  it.each([
    [
      'inside the page',
      { x: 0.0952, y: 0.1009, w: 0.1517, h: 0.0313 },
      ['9.52%', '10.09%', '15.17%', '3.13%'],
    ],
    ['cut at the right and bottom edges', { x: 0.9, y: 0.95, w: 0.3, h: 0.2 }, ['90%', '95%', '10%', '5%']],
    ['moved back onto the page', { x: -0.1, y: 1.2, w: 0.2, h: 0.1 }, ['0%', '100%', '20%', '0%']],
  ])('places a box %s', (_case, box, [left, top, width, height]) =>
    expect(boxStyle(box)).toEqual({ left, top, width, height }),
  )

  it.each([
    [1, null],
    [2, 0],
    [4, 1],
    [5, 2],
    [9, 3],
    [40, 3],
  ])('page %d lies in chapter %j', (page, index) => {
    const chapters = [
      { page_number: 2 }, // Part one
      { page_number: 3 }, //   its first section
      { page_number: 5 }, // Part two
      { page_number: 9 },
    ]
    expect(currentChapterIndex(chapters, page)).toBe(index)
  })
})
