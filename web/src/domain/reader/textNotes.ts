// Text notes: where the editor opens beside the tapped pin, the font size a
// size choice gives, and the note's estimated size stored with the record.
//   const { editorX, editorY } = editorPlacement(90, 20, false)   // 47, 23.5
import { NOTE_ACCENT } from './annotationRecords'

/** Notes are never drawn larger than this many percent of the page box height. */
export const NOTE_MAX_DISPLAY_SIZE = 2.4

const EDITOR_WIDTH = 42
const EDITOR_HEIGHT = 28

/** The editor's top-left corner in page percent for a pin at (x, y). */
export function editorPlacement(
  x: number,
  y: number,
  rightToLeft: boolean,
): { editorX: number; editorY: number } {
  let left: number
  if (rightToLeft) {
    left = x - 43
    if (left < 3) left = Math.min(x + 2.5, 54)
  } else {
    left = x + 2.5
    if (left + EDITOR_WIDTH > 96) left = Math.max(3, x - 43)
  }
  let top = y + 3.5
  if (top + EDITOR_HEIGHT > 94) top = Math.max(3, y - 29)
  return { editorX: clamp(left, 3, 54), editorY: clamp(top, 3, 66) }
}

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value))
}

/** The stored font size for a size choice: 2 for thin, 3.4 for thick, else 2.6. */
export function noteFontSize(size: number): number {
  if (size <= 1.8) return 2
  if (size >= 4) return 3.4
  return 2.6
}

/** Font size a note is drawn at, in percent of the page box height. */
export function noteDisplaySize(fontSize: number): number {
  return Math.min(fontSize, NOTE_MAX_DISPLAY_SIZE)
}

/** Estimated note width and height in page percent, from its length in UTF-16 code units. */
export function noteSizeEstimate(body: string, fontSize: number): { w: number; h: number } {
  const length = body.length
  const w = Math.min(48, Math.max(22, 12 + 0.55 * length))
  const h = Math.min(28, Math.max(10, 2.2 * fontSize + Math.floor(length / 36) * fontSize))
  return { w, h }
}

/** The note's accent: the fine line's black ink would vanish on the note bar, so it turns amber. */
export function noteAccent(color: string): string {
  return color === '#111827' ? NOTE_ACCENT : color
}
