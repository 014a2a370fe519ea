import { describe, expect, it } from 'vitest'
import { AnnotationCache, type Point, parseAnnotation } from './annotationRecords'
import { eraseAt, eraseSteps, eraserRadius, noteHit, rectangleHit, strokeHit } from './eraser'
import { noteRecord, rectangleRecord, strokeRecord } from '@/testing/records'

function strokeOf(points: Point[], brush: 'pen' | 'fine' = 'pen') {
  const parsed = parseAnnotation(strokeRecord(points, { brush }))
  if (parsed.kind !== 'stroke') throw new Error('not a stroke')
  return parsed.stroke
}

describe('eraser hit tests', () => {
  // A pen stroke of size 2.5 is 2.5 wide, so it reaches radius + 1.25 from its line.
  const line = strokeOf([
    [10, 50],
    [30, 50],
  ])

  it.each<[string, Point, number, boolean]>([
    ['on the line', [20, 50], 1, true],
    ['within radius and half the width', [20, 52.2], 1, true],
    ['just beyond', [20, 52.3], 1, false],
    ['past the end, within reach of the end point', [32, 50], 1, true],
    ['far past the end', [40, 50], 1, false],
    ['beyond in percent but within reach on a wide page', [20, 54], 2, true],
  ])('a stroke %s', (_name, p, aspect, hit) => {
    expect(strokeHit(line, p, 1, aspect)).toBe(hit)
  })

  it.each<[string, Point, boolean]>([
    ['on the pin', [40, 40], true],
    ['within radius + 0.9', [41.8, 40], true],
    ['beyond', [42, 40], false],
  ])('a note %s', (_name, p, hit) => {
    expect(noteHit(noteRecord([40, 40]), p, 1, 1)).toBe(hit)
  })

  it.each<[string, Point, boolean]>([
    ['inside', [15, 15], true],
    ['beside an edge within radius', [21, 15], true],
    ['near a corner but beyond radius', [20.8, 20.8], false],
    ['far', [30, 30], false],
  ])('a rectangle %s', (_name, p, hit) => {
    expect(rectangleHit(rectangleRecord([10, 10, 10, 10]), p, 1, 1)).toBe(hit)
  })
})

describe('eraser radius and drag steps', () => {
  it.each([
    [1.5, 0.85],
    [2.5, 1.375],
    [4.5, 2.475],
  ])('size %s erases with radius %s', (size, radius) => {
    expect(eraserRadius(size)).toBeCloseTo(radius)
  })

  it('steps evenly along a drag and ends on its last point', () => {
    const steps = eraseSteps([0, 0], [10, 0], 1.375, 1)
    expect(steps).toHaveLength(12)
    expect(steps.at(-1)).toEqual([10, 0])
    expect(eraseSteps([5, 5], [5, 5], 1, 1)).toEqual([[5, 5]])
  })
})

describe('one eraser step over the records of a page', () => {
  const context = () => {
    let counter = 0
    return {
      page: 1,
      radius: 1,
      aspect: 1,
      cache: new AnnotationCache(),
      nextUnsavedId: () => `unsaved-${++counter}`,
    }
  }
  const payloadOf = (text: string) => JSON.parse(text)

  it('cuts a service stroke through the middle into one unsaved record with two segments', () => {
    const service = strokeRecord(
      [
        [10, 50],
        [20, 50],
        [30, 50],
      ],
      { id: 41 },
    )
    const result = eraseAt([service], [20, 50], context())
    expect(result.deleted).toEqual([41])
    expect(result.records).toHaveLength(1)
    const [copy] = result.records
    expect(copy).toMatchObject({ id: 'unsaved-1', clientKey: '41', color: service.color })
    const payload = payloadOf(copy.text)
    expect(payload.segments).toHaveLength(2)
    expect(payload.points).toEqual(payload.segments[0])
    expect(payload).toMatchObject({ type: 'pen', brush: 'pen', size: 2.5, opacity: 1 })
  })

  it('cuts only the end: one piece and no segments key', () => {
    const service = strokeRecord(
      [
        [10, 50],
        [20, 50],
        [30, 50],
      ],
      { id: 42 },
    )
    const [copy] = eraseAt([service], [30, 50], context()).records
    const payload = payloadOf(copy.text)
    expect(payload.segments).toBeUndefined()
    expect(payload.points.at(-1)[0]).toBeCloseTo(27.75)
  })

  it('updates a unsaved record in place, keeping its id', () => {
    const local = {
      ...strokeRecord(
        [
          [10, 50],
          [30, 50],
        ],
        { id: 'unsaved-9' },
      ),
      clientKey: 'unsaved-9',
    }
    const result = eraseAt([local], [20, 50], context())
    expect(result.deleted).toEqual([])
    expect(result.records[0]).toMatchObject({ id: 'unsaved-9', clientKey: 'unsaved-9' })
    expect(payloadOf(result.records[0].text).segments).toHaveLength(2)
  })

  it('removes hit notes and rectangles, marks service ids, and leaves other pages alone', () => {
    const note = noteRecord([50, 50], 'x', { id: 7 })
    const localNote = noteRecord([50, 50], 'y', { id: 'unsaved-3' })
    const rectangle = rectangleRecord([49, 49, 4, 4], { id: 8 })
    const elsewhere = noteRecord([50, 50], 'z', { id: 9, page: 2 })
    const result = eraseAt([note, localNote, rectangle, elsewhere], [50, 50], context())
    expect(result.records).toEqual([elsewhere])
    expect(result.deleted).toEqual([7, 8])
  })

  it('keeps the same list when nothing is hit', () => {
    const records = [
      strokeRecord([
        [10, 10],
        [20, 10],
      ]),
    ]
    const result = eraseAt(records, [80, 80], context())
    expect(result.changed).toBe(false)
    expect(result.records).toBe(records)
  })
})
