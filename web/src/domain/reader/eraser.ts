// One step of the eraser over a page's records: which records the circle hits,
// how hit strokes are cut, and what goes, stays, changes in place or is
// replaced by a local copy. Pure: the caller applies the answer to its list.
//   const step = eraseAt(records, [40, 60], { page: 3, radius: eraserRadius(2.5), aspect, cache, nextUnsavedId })
import type { Id } from '@/api/types'
import {
  type AnnotationCache,
  type AnnotationRecord,
  type ParsedAnnotation,
  type Point,
  type Stroke,
  isUnsavedId,
  makeStroke,
  strokeBox,
  strokePayload,
  strokeWidth,
} from './annotationRecords'
import { cutPolyline, distance, squaredPieceDistance } from './eraserGeometry'

/** Eraser radius in page units for a size: 0.85, 1.375 and 2.475 for the three sizes. */
export function eraserRadius(size: number): number {
  return Math.max(size * 0.55, 0.85)
}

/** The points a drag from a to b erases at: evenly spaced, b included, a not. */
export function eraseSteps(a: Point, b: Point, radius: number, aspect: number): Point[] {
  const step = Math.max(0.65 * radius, 0.4)
  const count = Math.max(1, Math.ceil(distance(a, b, aspect) / step))
  const points: Point[] = []
  for (let k = 1; k <= count; k++)
    points.push([a[0] + ((b[0] - a[0]) * k) / count, a[1] + ((b[1] - a[1]) * k) / count])
  return points
}

export function strokeHit(stroke: Stroke, p: Point, radius: number, aspect: number): boolean {
  const reach = radius + strokeWidth(stroke.brush, stroke.size) / 2
  const { minX, minY, maxX, maxY } = stroke.bounds
  if (p[0] < minX - reach || p[0] > maxX + reach) return false
  if ((minY - p[1]) / aspect > reach || (p[1] - maxY) / aspect > reach) return false
  const reachSquared = reach * reach
  for (const segment of stroke.segments) {
    if (segment.length === 1 && distance(segment[0], p, aspect) <= reach) return true
    for (let i = 1; i < segment.length; i++)
      if (squaredPieceDistance(p, segment[i - 1], segment[i], aspect) <= reachSquared) return true
  }
  return false
}

export function noteHit(record: AnnotationRecord, p: Point, radius: number, aspect: number): boolean {
  if (record.x_percent === null || record.y_percent === null) return false
  return distance([record.x_percent, record.y_percent], p, aspect) <= radius + 0.9
}

export function rectangleHit(record: AnnotationRecord, p: Point, radius: number, aspect: number): boolean {
  const x = record.x_percent ?? 0
  const y = record.y_percent ?? 0
  const nearest: Point = [
    Math.min(Math.max(p[0], x), x + (record.w_percent ?? 0)),
    Math.min(Math.max(p[1], y), y + (record.h_percent ?? 0)),
  ]
  return distance(nearest, p, aspect) <= radius
}

/** The stroke's segments with the circle cut out, or null when the cut changed nothing. */
export function cutStroke(stroke: Stroke, p: Point, radius: number, aspect: number): Point[][] | null {
  const width = strokeWidth(stroke.brush, stroke.size)
  const reach = radius + width / 2
  const minLength = Math.max(0.9 * width, 0.25)
  const pieces = stroke.segments.flatMap((segment) => cutPolyline(segment, p, reach, minLength, aspect))
  return sameSegments(pieces, stroke.segments) ? null : pieces
}

function sameSegments(a: Point[][], b: Point[][]): boolean {
  return (
    a.length === b.length &&
    a.every(
      (segment, i) =>
        segment.length === b[i].length && segment.every(([x, y], j) => x === b[i][j][0] && y === b[i][j][1]),
    )
  )
}

export interface EraseContext {
  page: number
  radius: number
  aspect: number
  cache: AnnotationCache
  /** A fresh local id for a copy cut from a service record. */
  nextUnsavedId: () => string
}

/** One record the eraser changed: what it was, and what is left of it (null: nothing). */
export interface ErasedRecord {
  before: AnnotationRecord
  beforeParsed: ParsedAnnotation
  after: AnnotationRecord | null
  afterParsed: ParsedAnnotation | null
}

export interface EraseResult {
  /** The new list, or the same array when nothing changed. */
  records: AnnotationRecord[]
  changed: boolean
  /** Service ids whose records went or were replaced by a local copy. */
  deleted: Id[]
  /** Every record hit, in list order (for the history of the whole drag). */
  changes: ErasedRecord[]
}

/** Apply one eraser circle at p to the records of the context's page. */
export function eraseAt(records: AnnotationRecord[], p: Point, context: EraseContext): EraseResult {
  const { page, radius, aspect, cache } = context
  const deleted: Id[] = []
  const changes: ErasedRecord[] = []
  let changed = false
  const next: AnnotationRecord[] = []
  for (const record of records) {
    if (record.page_number !== page) {
      next.push(record)
      continue
    }
    const parsed = cache.read(record)
    const local = isUnsavedId(record.id)
    if (parsed.kind === 'stroke') {
      const pieces = strokeHit(parsed.stroke, p, radius, aspect)
        ? cutStroke(parsed.stroke, p, radius, aspect)
        : null
      if (!pieces) {
        next.push(record)
        continue
      }
      changed = true
      if (!local) deleted.push(record.id)
      if (pieces.length === 0) {
        cache.drop(record.id)
        changes.push({ before: record, beforeParsed: parsed, after: null, afterParsed: null })
        continue
      }
      const { brush, size, opacity } = parsed.stroke
      const stroke = makeStroke(brush, size, opacity, pieces)
      const id = local ? record.id : context.nextUnsavedId()
      const replacement: AnnotationRecord = {
        ...record,
        ...strokeBox(stroke.bounds),
        id,
        text: strokePayload(stroke),
        clientKey: record.clientKey ?? String(record.id),
      }
      if (!local) cache.drop(record.id)
      const afterParsed: ParsedAnnotation = { kind: 'stroke', stroke }
      cache.store(replacement, afterParsed)
      changes.push({ before: record, beforeParsed: parsed, after: replacement, afterParsed })
      next.push(replacement)
      continue
    }
    const hit =
      (parsed.kind === 'text' && noteHit(record, p, radius, aspect)) ||
      (parsed.kind === 'rect' && rectangleHit(record, p, radius, aspect))
    if (!hit) {
      next.push(record)
      continue
    }
    changed = true
    if (!local) deleted.push(record.id)
    cache.drop(record.id)
    changes.push({ before: record, beforeParsed: parsed, after: null, afterParsed: null })
  }
  return { records: changed ? next : records, changed, deleted, changes }
}
