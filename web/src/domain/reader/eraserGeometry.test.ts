import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import type { Point } from './annotationRecords'
import { circleCrossings, cutPolyline, distance, pieceDistance } from './eraserGeometry'

const rounded = (pieces: Point[][]) =>
  pieces.map((piece) => piece.map(([x, y]) => [+x.toFixed(3), +y.toFixed(3)]))

describe('cutting a polyline by the eraser circle', () => {
  it.each<[string, Point[], Point, number, number, number[][][]]>([
    [
      'through the middle leaves two pieces',
      [
        [0, 50],
        [10, 50],
        [20, 50],
      ],
      [10, 50],
      2,
      0.5,
      [
        [
          [0, 50],
          [8, 50],
        ],
        [
          [12, 50],
          [20, 50],
        ],
      ],
    ],
    [
      'a long piece crossing the circle between its points is split too',
      [
        [0, 50],
        [20, 50],
      ],
      [10, 50],
      2,
      0.5,
      [
        [
          [0, 50],
          [8, 50],
        ],
        [
          [12, 50],
          [20, 50],
        ],
      ],
    ],
    [
      'the end leaves one piece',
      [
        [0, 50],
        [10, 50],
        [20, 50],
      ],
      [20, 50],
      2,
      0.5,
      [
        [
          [0, 50],
          [10, 50],
          [18, 50],
        ],
      ],
    ],
    [
      'a tangent touch removes the touching link only',
      [
        [0, 48],
        [5, 48],
        [15, 48],
        [20, 48],
      ],
      [10, 50],
      2,
      0.5,
      [
        [
          [0, 48],
          [5, 48],
        ],
        [
          [15, 48],
          [20, 48],
        ],
      ],
    ],
    [
      'a chord shorter than the minimum starts no piece at its exit',
      [
        [0, 51.9],
        [20, 51.9],
        [30, 51.9],
      ],
      [10, 50],
      2,
      2,
      [
        [
          [0, 51.9],
          [9.376, 51.9],
        ],
        [
          [20, 51.9],
          [30, 51.9],
        ],
      ],
    ],
    [
      'a return to the circle closer than the minimum is dropped',
      [
        [0, 50],
        [8.5, 50],
        [7.9, 50.4],
        [0, 60],
      ],
      [10, 50],
      2,
      0.5,
      [
        [
          [0, 50],
          [8, 50],
        ],
      ],
    ],
    [
      'repeated points make no zero-length piece',
      [
        [3, 3],
        [3, 3],
        [3, 3],
      ],
      [50, 50],
      2,
      0.5,
      [],
    ],
    [
      'a line wholly inside goes',
      [
        [49, 50],
        [51, 50],
      ],
      [50, 50],
      2,
      0.5,
      [],
    ],
    [
      'a line that misses stays as it was',
      [
        [0, 10],
        [5, 12],
        [9, 10],
      ],
      [50, 50],
      2,
      0.5,
      [
        [
          [0, 10],
          [5, 12],
          [9, 10],
        ],
      ],
    ],
  ])('%s', (_name, points, centre, radius, minLength, expected) => {
    expect(rounded(cutPolyline(points, centre, radius, minLength, 1))).toEqual(expected)
  })

  it('measures the circle in page widths, so it is an ellipse in percent on a tall page', () => {
    // Aspect 0.5: 1 unit of width matches 0.5 % of height, so radius 2 reaches 1 % up and down.
    const pieces = cutPolyline(
      [
        [10, 40],
        [10, 50],
        [10, 60],
      ],
      [10, 50],
      2,
      0.1,
      0.5,
    )
    expect(rounded(pieces)).toEqual([
      [
        [10, 40],
        [10, 49],
      ],
      [
        [10, 51],
        [10, 60],
      ],
    ])
  })

  it('never leaves a point inside the circle', () => {
    const coordinate = fc.double({ min: 0, max: 100, noNaN: true })
    const point = fc.tuple(coordinate, coordinate) as fc.Arbitrary<Point>
    fc.assert(
      fc.property(
        fc.array(point, { minLength: 2, maxLength: 40 }),
        point,
        fc.double({ min: 0.5, max: 15, noNaN: true }),
        fc.double({ min: 0.1, max: 3, noNaN: true }),
        fc.double({ min: 0.4, max: 2.5, noNaN: true }),
        (points, centre, radius, minLength, aspect) => {
          for (const piece of cutPolyline(points, centre, radius, minLength, aspect)) {
            expect(piece.length).toBeGreaterThanOrEqual(2)
            for (const p of piece) expect(distance(p, centre, aspect)).toBeGreaterThanOrEqual(radius - 1e-6)
          }
        },
      ),
      { numRuns: 400 },
    )
  })
})

describe('circle crossings and piece distance', () => {
  it.each<[string, Point, Point, number[][]]>([
    [
      'through the centre',
      [0, 50],
      [20, 50],
      [
        [8, 50],
        [12, 50],
      ],
    ],
    ['from inside out', [10, 50], [20, 50], [[12, 50]]],
    ['a tangent', [0, 48], [20, 48], [[10, 48]]],
    ['a miss', [0, 40], [20, 40], []],
    ['a zero-length piece', [5, 50], [5, 50], []],
  ])('%s', (_name, a, b, expected) => {
    expect(rounded([circleCrossings(a, b, [10, 50], 2, 1)])[0]).toEqual(expected)
  })

  it('projects in percent and measures aspect-corrected', () => {
    expect(pieceDistance([5, 54], [0, 50], [10, 50], 2)).toBeCloseTo(2)
    expect(pieceDistance([15, 50], [0, 50], [10, 50], 1)).toBeCloseTo(5)
    expect(pieceDistance([3, 4], [0, 0], [0, 0], 1)).toBeCloseTo(5)
  })
})
