import { describe, expect, it } from 'vitest'
import { defaultWidthSize, deviceWidth, pageWidthFor, tileWidthFor } from './pageWidths'

describe('page widths', () => {
  // A page box 1200 CSS px wide at zoom 100 (a 1280 px window), and 400 (a phone).
  it.each([
    [1200, 100, 1, 1240],
    [1200, 100, 1.25, 1860],
    [1200, 100, 2, 2480],
    [1200, 150, 1, 1860],
    [1200, 200, 1, 2480],
    [1200, 300, 1, 3720],
    [1200, 300, 2, 3720],
    [400, 100, 2, 1240],
    [400, 100, 3, 1240],
    [400, 300, 2, 2480],
    [1300, 100, 1, 1240],
    [1200, 100, 0, 1240],
    [1200, 100, Number.NaN, 1240],
  ])('a %i px box at %i %% on a %s× screen gets %i', (box, zoom, ratio, width) => {
    expect(pageWidthFor(deviceWidth(box, zoom, ratio))).toBe(width)
  })

  // Tiles start where the widest whole page no longer covers the box.
  it.each([
    [1200, 300, 1, null],
    [400, 300, 2, null],
    [1200, 150, 2, null],
    [1200, 200, 2, 4960],
    [1200, 250, 2, 7440],
    [1200, 300, 2, 7440],
    [1200, 300, 3, 7440],
  ])('a %i px box at %i %% on a %s× screen gets tiles %s wide', (box, zoom, ratio, width) => {
    expect(tileWidthFor(deviceWidth(box, zoom, ratio))).toBe(width)
  })

  it('lays a wider image out at the size of the default one', () => {
    expect(defaultWidthSize({ width: 2480, height: 3508 }, 2480)).toEqual({ width: 1240, height: 1754 })
    expect(defaultWidthSize({ width: 1240, height: 1754 }, 1240)).toEqual({ width: 1240, height: 1754 })
  })
})
