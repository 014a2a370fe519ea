import { describe, expect, it } from 'vitest'
import type { Point } from './annotationRecords'
import { LivePath, segmentPath, strokePath } from './strokePaths'

describe('stroke paths', () => {
  it('prints two decimals separated by single spaces and joins segments', () => {
    expect(
      segmentPath([
        [1, 2.005],
        [10.5, 3],
      ]),
    ).toBe('M 1.00 2.00 L 10.50 3.00')
    expect(
      strokePath([
        [
          [1, 1],
          [2, 2],
        ],
        [
          [3, 3],
          [4, 4],
        ],
      ]),
    ).toBe('M 1.00 1.00 L 2.00 2.00 M 3.00 3.00 L 4.00 4.00')
  })

  it('grows the live path to the same text a full build gives', () => {
    const points: Point[] = []
    const live = new LivePath()
    for (let i = 0; i < 7; i++) {
      points.push([i * 1.5, 50 - i])
      if (i % 3 === 0) live.extend(points)
    }
    expect(live.extend(points)).toBe(segmentPath(points))
    expect(live.extend([[5, 5]])).toBe('M 5.00 5.00')
  })
})
