import { describe, expect, it } from 'vitest'
import { tilesInView, visibleFractions } from './pageTiles'

describe('page tiles', () => {
  it.each([
    [
      'the whole box in view',
      { left: 0, top: 0, width: 100, height: 200 },
      { left: 0, top: 0, right: 1, bottom: 1 },
    ],
    [
      'its top left quarter',
      { left: 0, top: 0, width: 50, height: 100 },
      { left: 0, top: 0, right: 0.5, bottom: 0.5 },
    ],
    [
      'scrolled down the middle',
      { left: 25, top: 100, width: 50, height: 50 },
      { left: 0.25, top: 0.5, right: 0.75, bottom: 0.75 },
    ],
    [
      'the view past the box',
      { left: -50, top: -50, width: 300, height: 400 },
      { left: 0, top: 0, right: 1, bottom: 1 },
    ],
    ['none of it', { left: 200, top: 0, width: 100, height: 100 }, null],
  ])('sees %s', (_name, view, fractions) => {
    expect(visibleFractions({ left: 0, top: 0, width: 100, height: 200 }, view)).toEqual(fractions)
  })

  it('has nothing to see in a box with no size', () => {
    expect(
      visibleFractions({ left: 0, top: 0, width: 0, height: 0 }, { left: 0, top: 0, width: 10, height: 10 }),
    ).toBeNull()
  })

  // An A4 page (aspect 1.414) at 7440 is 8 columns (the last 272 px wide) by 11 rows.
  it('takes only the tiles under the view and a little around it, nearest the middle first', () => {
    const cells = (visible: { left: number; top: number; right: number; bottom: number }) =>
      tilesInView(visible, 1.414, 7440).map(({ column, row }) => `${column},${row}`)
    // Columns from 2381 to 3348 px → 2 and 3; rows from 3366 to 4208 px → 3 and 4.
    const view = cells({ left: 0.32, top: 0.32, right: 0.45, bottom: 0.4 })
    expect(new Set(view)).toEqual(new Set(['2,3', '3,3', '2,4', '3,4']))
    expect(view[0]).toBe('2,3')
    // A view starting 84 px below row 3's top also takes row 2, which a small scroll up shows.
    expect(new Set(cells({ left: 0.32, top: 0.3, right: 0.45, bottom: 0.4 }))).toEqual(
      new Set(['2,2', '3,2', '2,3', '3,3', '2,4', '3,4']),
    )
    const last = tilesInView({ left: 0.9, top: 0.95, right: 1, bottom: 1 }, 1.414, 7440)
    const corner = last.find((tile) => tile.column === 7 && tile.row === 10)
    expect(corner).toBeDefined()
    expect(corner!.widthPercent).toBeCloseTo((272 / 7440) * 100)
    expect(corner!.leftPercent).toBeCloseTo(((7 * 1024) / 7440) * 100)
    expect(corner!.topPercent).toBeCloseTo(((10 * 1024) / (1.414 * 7440)) * 100)
    expect(last.every((tile) => tile.column <= 7 && tile.row <= 10)).toBe(true)
  })

  it('covers the whole page when all of it is in view, and nothing for a page of no height', () => {
    expect(tilesInView({ left: 0, top: 0, right: 1, bottom: 1 }, 1.414, 4960)).toHaveLength(5 * 7)
    expect(tilesInView({ left: 0, top: 0, right: 1, bottom: 1 }, 0, 4960)).toEqual([])
  })
})
