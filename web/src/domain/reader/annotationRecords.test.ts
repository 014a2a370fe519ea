import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import {
  AnnotationCache,
  makeStroke,
  parseAnnotation,
  strokeBox,
  strokePayload,
  strokeWidth,
} from './annotationRecords'
import { aHighlight } from '@/testing/records'

const record = (text: string, x: number | null = 1) => aHighlight({ text, x_percent: x })

describe('reading a record', () => {
  it.each([
    ['a stroke', '{"type":"pen","brush":"fine","points":[[1,2],[3,4]],"size":1.5,"opacity":0.95}', 'stroke'],
    ['a stroke with segments', '{"type":"pen","points":[],"segments":[[[1,2],[3,4]],[[5,5]]]}', 'stroke'],
    ['a stroke with one point', '{"type":"pen","points":[[1,2]]}', 'rect'],
    ['a note', '{"type":"text","body":"hi","fontSize":2}', 'text'],
    ['plain text', 'a quoted sentence', 'rect'],
    ['JSON of another kind', '{"type":"box"}', 'rect'],
  ])('%s reads as %s', (_name, text, kind) => {
    expect(parseAnnotation(record(text)).kind).toBe(kind)
  })

  it('is nothing at all without a box', () => {
    expect(parseAnnotation(record('not json', null)).kind).toBe('none')
  })

  it('fills in defaults and keeps only usable segments', () => {
    const parsed = parseAnnotation(
      record('{"type":"pen","brush":"crayon","points":[],"size":0,"segments":[[[1,2],[3,4]],[[5,5]],"x"]}'),
    )
    expect(parsed).toMatchObject({
      kind: 'stroke',
      stroke: {
        brush: 'highlighter',
        size: 2.5,
        opacity: 0.5,
        segments: [
          [
            [1, 2],
            [3, 4],
          ],
        ],
      },
    })
    expect(parseAnnotation(record('{"type":"text","body":5}'))).toEqual({
      kind: 'text',
      note: { body: '', fontSize: 2.6 },
    })
  })
})

describe('stroke payloads', () => {
  it('writes keys in order with two decimals, segments only when split', () => {
    const single = makeStroke('pen', 2.5, 1, [
      [
        [1.234, 5.678],
        [9.999, 10],
      ],
    ])
    expect(strokePayload(single)).toBe(
      '{"type":"pen","brush":"pen","points":[[1.23,5.68],[10,10]],"size":2.5,"opacity":1}',
    )
    const split = makeStroke('highlighter', 4.5, 0.5, [
      [
        [1, 1],
        [2, 2],
      ],
      [
        [3, 3],
        [4, 4],
      ],
    ])
    expect(JSON.parse(strokePayload(split)).segments).toEqual([
      [
        [1, 1],
        [2, 2],
      ],
      [
        [3, 3],
        [4, 4],
      ],
    ])
  })

  it('boxes a stroke in integers with sides of at least 0.5', () => {
    expect(
      strokeBox(
        makeStroke('pen', 2.5, 1, [
          [
            [10.4, 20.6],
            [10.4, 30.2],
          ],
        ]).bounds,
      ),
    ).toEqual({
      x_percent: 10,
      y_percent: 21,
      w_percent: 1,
      h_percent: 10,
    })
  })

  it.each([
    ['highlighter', 2.5, 3.375],
    ['pen', 1.5, 1.5],
    ['fine', 1.5, 0.27],
    ['fine', 0.5, 0.2],
    ['crayon', 0.3, 0.55],
  ])('%s at size %s is %s wide', (brush, size, width) => {
    expect(strokeWidth(brush, size)).toBeCloseTo(width)
  })
})

describe('parse cache', () => {
  it('parses a record once and again only when its text changes', () => {
    const cache = new AnnotationCache()
    const first = aHighlight({ id: 1, text: '{"type":"text","body":"a"}', x_percent: 1 })
    const parsed = cache.read(first)
    expect(cache.read({ ...first, text: '{"type":"text","body":"a"}' })).toBe(parsed)
    expect(cache.read({ ...first, text: '{"type":"text","body":"b"}' })).toEqual({
      kind: 'text',
      note: { body: 'b', fontSize: 2.6 },
    })
  })
})

describe('payload writing', () => {
  it('writes exactly what JSON.stringify writes for points on two decimals', () => {
    const coordinate = fc.integer({ min: -1000, max: 10100 }).map((n) => n / 100)
    fc.assert(
      fc.property(
        fc.array(fc.array(fc.tuple(coordinate, coordinate), { minLength: 2, maxLength: 6 }), {
          minLength: 1,
          maxLength: 3,
        }),
        (segments) => {
          const stroke = makeStroke('fine', 1.5, 0.95, segments as [number, number][][])
          const [first] = stroke.segments
          const expected = JSON.stringify({
            type: 'pen',
            brush: 'fine',
            points: first,
            size: 1.5,
            opacity: 0.95,
            ...(segments.length > 1 && { segments: stroke.segments }),
          })
          expect(strokePayload(stroke)).toBe(expected)
        },
      ),
    )
  })
})
