import { describe, expect, it } from 'vitest'
import { clampZoom, fitSize, focusFractions, pageLayout, pinchZoom, scrollForFocus } from './zoom'

describe('zoom', () => {
  it.each([
    [99, 100],
    [125.4, 125],
    [301, 300],
    [212.5, 213],
  ])('clamps %d to %d', (asked, zoom) => expect(clampZoom(asked)).toBe(zoom))

  it.each([
    ['narrower view', 792, 1240, 1754, { w: 792, h: 1120 }],
    ['never beyond the natural width', 2000, 1240, 1754, { w: 1240, h: 1754 }],
    ['no room at all', -20, 1240, 1754, { w: 1, h: 1 }],
  ])('fit size: %s', (_case, available, width, height, fit) => {
    expect(fitSize(available, width, height)).toEqual(fit)
  })

  it('lays the page out at its zoomed size, scaled from the top left', () => {
    expect(pageLayout(150, { w: 800, h: 1131 })).toEqual({
      outer: { width: '1200px', height: '1697px' },
      page: {
        position: 'absolute',
        top: '0',
        left: '0',
        width: '800px',
        height: '1131px',
        transform: 'scale(1.5)',
        transformOrigin: '0 0',
      },
    })
    expect(pageLayout(200, null).outer).toEqual({ width: '200%', maxWidth: 'none' })
  })

  it('brings the focus point to the middle of the view after zooming', () => {
    // An 800 × 1200 page in a 400 × 600 view whose box starts at (10, 50), scrolled to (100, 200).
    const before = {
      scrollLeft: 100,
      scrollTop: 200,
      scrollWidth: 800,
      scrollHeight: 1200,
      clientWidth: 400,
      clientHeight: 600,
    }
    const fractions = focusFractions(before, { left: 10, top: 50 }, { x: 310, y: 350 })
    expect(fractions).toEqual({ fx: 0.5, fy: 0.4166666666666667 })
    // Zoomed 2×: the same content point sits at (800, 1000) and is placed mid-view.
    const after = { scrollWidth: 1600, scrollHeight: 2400, clientWidth: 400, clientHeight: 600 }
    expect(scrollForFocus(fractions, after)).toEqual({ left: 600, top: 700 })
    expect(scrollForFocus({ fx: 0.01, fy: 0 }, after)).toEqual({ left: 0, top: 0 })
  })

  it('pinch scales the starting zoom by the finger distance', () => {
    expect(pinchZoom(100, 200, 300)).toBe(150)
    expect(pinchZoom(150, 0, 3)).toBe(450)
  })
})
