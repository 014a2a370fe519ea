// Annotation records as the reader keeps them: the service's highlight records
// plus local ones not saved yet, the JSON payloads inside their `text`, and the
// brush, size, palette and tool tables the drawing code and the panels share.
//   const parsed = cache.read(record)   // parsed once per record, then reused
//   if (parsed.kind === 'stroke') draw(parsed.stroke.segments)
import type { HighlightRecord, Id } from '@/api/types'

/** A page position in percent of the page box: [x from the left, y from the top]. */
export type Point = [number, number]

export type Brush = 'highlighter' | 'pen' | 'fine'
export type Tool = Brush | 'text' | 'eraser'

/** A highlight record as the screen keeps it; `clientKey` is the display identity that survives replacement. */
export interface AnnotationRecord extends HighlightRecord {
  clientKey?: string
}

export interface BrushSpec {
  opacity: number
  sizeMul: number
  minWidth: number
  /** Points closer than this (plain page percent) to the last one are dropped while drawing. */
  minSpacing: number
  /** Drawn inside the multiply-blended marker group. */
  blended: boolean
}

export const BRUSHES: Record<Brush, BrushSpec> = {
  highlighter: { opacity: 0.5, sizeMul: 1.35, minWidth: 0.6, minSpacing: 0.2, blended: true },
  pen: { opacity: 1, sizeMul: 1, minWidth: 0.55, minSpacing: 0.12, blended: false },
  fine: { opacity: 0.95, sizeMul: 0.18, minWidth: 0.2, minSpacing: 0.06, blended: false },
}

export const DEFAULT_SIZE = 2.5
export const DEFAULT_COLOR = '#FCD34D'
export const NOTE_ACCENT = '#F59E0B'

export const SIZES = [
  { value: 1.5, dot: 6, labelKey: 'reader.penSizeThin' },
  { value: 2.5, dot: 10, labelKey: 'reader.penSizeMedium' },
  { value: 4.5, dot: 16, labelKey: 'reader.penSizeThick' },
] as const

export const PALETTE = [
  '#111827',
  '#1D4ED8',
  '#DC2626',
  '#FCD34D',
  '#86EFAC',
  '#93C5FD',
  '#F9A8D4',
  '#FCA5A5',
  '#C4B5FD',
  '#67E8F9',
  '#FDE047',
] as const

/** The inks the fine line keeps when chosen; any other colour switches to the first. */
export const FINE_INKS: readonly string[] = PALETTE.slice(0, 3)

export const TOOLS: readonly { id: Tool; icon: string; labelKey: string }[] = [
  { id: 'highlighter', icon: 'mdi:marker', labelKey: 'reader.brushHighlighter' },
  { id: 'pen', icon: 'mdi:pencil-outline', labelKey: 'reader.brushPen' },
  { id: 'fine', icon: 'mdi:fountain-pen-tip', labelKey: 'reader.brushFine' },
  { id: 'text', icon: 'mdi:form-textbox', labelKey: 'reader.brushText' },
  { id: 'eraser', icon: 'mdi:eraser', labelKey: 'reader.eraserTool' },
]

export function isBrush(tool: string): tool is Brush {
  return tool === 'highlighter' || tool === 'pen' || tool === 'fine'
}

/** Stroke width in page units; an unknown brush draws like the pen. */
export function strokeWidth(brush: string, size: number = DEFAULT_SIZE): number {
  const spec = isBrush(brush) ? BRUSHES[brush] : BRUSHES.pen
  return Math.max(spec.minWidth, (size || DEFAULT_SIZE) * spec.sizeMul)
}

export function round2(value: number): number {
  return Math.round(value * 100) / 100
}

export interface Stroke {
  brush: Brush
  size: number
  opacity: number
  /** One or more polylines; more than one only after the eraser cut the stroke. */
  segments: Point[][]
  /** Extent of every point, for a quick miss before the exact hit test. */
  bounds: Bounds
}

export interface TextNote {
  body: string
  fontSize: number
}

export type ParsedAnnotation =
  { kind: 'stroke'; stroke: Stroke } | { kind: 'text'; note: TextNote } | { kind: 'rect' } | { kind: 'none' }

export interface Bounds {
  minX: number
  minY: number
  maxX: number
  maxY: number
}

export function boundsOf(segments: Point[][]): Bounds {
  const bounds = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity }
  for (const segment of segments)
    for (const [x, y] of segment) {
      if (x < bounds.minX) bounds.minX = x
      if (x > bounds.maxX) bounds.maxX = x
      if (y < bounds.minY) bounds.minY = y
      if (y > bounds.maxY) bounds.maxY = y
    }
  return bounds
}

// Points already on two decimals are kept as they are: a cut stroke is mostly
// its old points, and only the new ends need rounding.
function roundPoint(point: Point): Point {
  const x = round2(point[0])
  const y = round2(point[1])
  return x === point[0] && y === point[1] ? point : [x, y]
}

/** A stroke from its parts, with the points rounded to two decimals. */
export function makeStroke(brush: Brush, size: number, opacity: number, segments: Point[][]): Stroke {
  const rounded = segments.map((segment) => segment.map(roundPoint))
  return { brush, size, opacity, segments: rounded, bounds: boundsOf(rounded) }
}

// A number on two decimals written as JSON writes it ("12.3", "7", "0.05"), from
// integers: the general number printer costs several times more, and the
// eraser writes a payload of hundreds of points at every step that cuts a stroke.
function hundredths(value: number): string {
  const n = Math.round(value * 100)
  if (n % 100 === 0) return String(n / 100)
  const sign = n < 0 ? '-' : ''
  const magnitude = Math.abs(n)
  const fraction = magnitude % 100
  const decimals =
    fraction % 10 === 0 ? String(fraction / 10) : fraction < 10 ? `0${fraction}` : String(fraction)
  return `${sign}${Math.floor(magnitude / 100)}.${decimals}`
}

function pointsJson(points: readonly Point[]): string {
  let json = '['
  for (let i = 0; i < points.length; i++)
    json += `${i ? ',' : ''}[${hundredths(points[i][0])},${hundredths(points[i][1])}]`
  return `${json}]`
}

/**
 * The stroke's payload JSON (what JSON.stringify gives for its points on two
 * decimals); `segments` is written only for a stroke the eraser split.
 */
export function strokePayload(stroke: Stroke): string {
  const [first = []] = stroke.segments
  const head = `{"type":"pen","brush":${JSON.stringify(stroke.brush)},"points":${pointsJson(first)}`
  const tail = `,"size":${JSON.stringify(stroke.size)},"opacity":${JSON.stringify(stroke.opacity)}`
  const segments =
    stroke.segments.length > 1 ? `,"segments":[${stroke.segments.map(pointsJson).join(',')}]` : ''
  return `${head}${tail}${segments}}`
}

export function notePayload(note: TextNote): string {
  return JSON.stringify({ type: 'text', body: note.body, fontSize: note.fontSize })
}

/** The record's box of a stroke: integers, each side at least 0.5 before rounding. */
export function strokeBox(
  bounds: Bounds,
): Pick<HighlightRecord, 'x_percent' | 'y_percent' | 'w_percent' | 'h_percent'> {
  return {
    x_percent: Math.round(bounds.minX),
    y_percent: Math.round(bounds.minY),
    w_percent: Math.round(Math.max(bounds.maxX - bounds.minX, 0.5)),
    h_percent: Math.round(Math.max(bounds.maxY - bounds.minY, 0.5)),
  }
}

function isPoint(value: unknown): value is Point {
  return Array.isArray(value) && value.length >= 2 && Number.isFinite(value[0]) && Number.isFinite(value[1])
}

function readSegment(value: unknown): Point[] | null {
  if (!Array.isArray(value)) return null
  const points = value.filter(isPoint).map(([x, y]): Point => [x, y])
  return points.length >= 2 ? points : null
}

function readStroke(payload: Record<string, unknown>): Stroke | null {
  let segments: Point[][] = []
  if (Array.isArray(payload.segments) && payload.segments.length > 0)
    segments = payload.segments.map(readSegment).filter((segment): segment is Point[] => segment !== null)
  else {
    const points = readSegment(payload.points)
    if (points) segments = [points]
  }
  if (segments.length === 0) return null
  const brush = typeof payload.brush === 'string' && isBrush(payload.brush) ? payload.brush : 'highlighter'
  const size = typeof payload.size === 'number' && payload.size ? payload.size : DEFAULT_SIZE
  const opacity = typeof payload.opacity === 'number' ? payload.opacity : BRUSHES[brush].opacity
  return { brush, size, opacity, segments, bounds: boundsOf(segments) }
}

function parsePayload(text: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(text)
    return value && typeof value === 'object' && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : null
  } catch {
    return null
  }
}

/** What a record draws: a stroke, a text note, a rectangle (anything else with a box) or nothing. */
export function parseAnnotation(record: Pick<HighlightRecord, 'text' | 'x_percent'>): ParsedAnnotation {
  const payload = typeof record.text === 'string' ? parsePayload(record.text) : null
  if (payload?.type === 'pen') {
    const stroke = readStroke(payload)
    if (stroke) return { kind: 'stroke', stroke }
  }
  if (payload?.type === 'text') {
    const body = typeof payload.body === 'string' ? payload.body : ''
    const fontSize = typeof payload.fontSize === 'number' ? payload.fontSize : 2.6
    return { kind: 'text', note: { body, fontSize } }
  }
  return record.x_percent !== null && record.x_percent !== undefined ? { kind: 'rect' } : { kind: 'none' }
}

export const UNSAVED_ID_PREFIX = 'unsaved-'

export function isUnsavedId(id: Id): boolean {
  return typeof id === 'string' && id.startsWith(UNSAVED_ID_PREFIX)
}

/** The identity a record is drawn under, so a replaced record does not flicker. */
export function displayKey(record: AnnotationRecord): string {
  return record.clientKey ?? String(record.id)
}

/**
 * Parsed payloads by record id, so each payload's JSON is parsed once. An entry
 * remembers the text it was parsed from and is read again when that changes.
 */
export class AnnotationCache {
  private entries = new Map<string, { text: string; parsed: ParsedAnnotation }>()

  read(record: AnnotationRecord): ParsedAnnotation {
    const key = String(record.id)
    const entry = this.entries.get(key)
    if (entry && entry.text === record.text) return entry.parsed
    const parsed = parseAnnotation(record)
    this.entries.set(key, { text: record.text, parsed })
    return parsed
  }

  /** Remember a record's parsed form without parsing its text (a payload this screen built). */
  store(record: AnnotationRecord, parsed: ParsedAnnotation): void {
    this.entries.set(String(record.id), { text: record.text, parsed })
  }

  /** A record was replaced by one with another id and the same text. */
  move(fromId: Id, toId: Id): void {
    const entry = this.entries.get(String(fromId))
    if (!entry) return
    this.entries.delete(String(fromId))
    this.entries.set(String(toId), entry)
  }

  drop(id: Id): void {
    this.entries.delete(String(id))
  }

  clear(): void {
    this.entries.clear()
  }
}
