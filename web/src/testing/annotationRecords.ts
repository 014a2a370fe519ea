// Small builders of annotation records for the reader's tests.
import type { AnnotationRecord, Brush, Point } from '@/domain/reader/annotationRecords'

let nextId = 100

export function strokeRecord(
  points: Point[] | Point[][],
  options: { id?: string | number; page?: number; brush?: Brush; size?: number; color?: string } = {},
): AnnotationRecord {
  const segments = (Array.isArray(points[0]?.[0]) ? points : [points]) as Point[][]
  const payload = {
    type: 'pen',
    brush: options.brush ?? 'pen',
    points: segments[0],
    size: options.size ?? 2.5,
    opacity: 1,
    ...(segments.length > 1 && { segments }),
  }
  return record({ ...options, text: JSON.stringify(payload), x: 0, y: 0, w: 1, h: 1 })
}

export function noteRecord(
  pin: Point,
  body = 'note',
  options: { id?: string | number; page?: number; color?: string } = {},
): AnnotationRecord {
  return record({
    ...options,
    text: JSON.stringify({ type: 'text', body, fontSize: 2.6 }),
    x: pin[0],
    y: pin[1],
    w: 22,
    h: 10,
  })
}

export function rectangleRecord(
  box: [number, number, number, number],
  options: { id?: string | number; page?: number; color?: string } = {},
): AnnotationRecord {
  return record({ ...options, text: 'old highlight', x: box[0], y: box[1], w: box[2], h: box[3] })
}

function record(fields: {
  id?: string | number
  page?: number
  color?: string
  text: string
  x: number
  y: number
  w: number
  h: number
}): AnnotationRecord {
  return {
    id: fields.id ?? nextId++,
    book_id: 7,
    page_number: fields.page ?? 1,
    text: fields.text,
    color: fields.color ?? '#FCD34D',
    x_percent: fields.x,
    y_percent: fields.y,
    w_percent: fields.w,
    h_percent: fields.h,
    created_at: '2026-12-01T10:00:00Z',
  }
}
