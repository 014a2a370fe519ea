// SVG path text of strokes: "M x y L x y …" with every number printed with two
// decimals; a stroke's segments are joined by a space into one path. The live
// stroke grows its path as points arrive instead of rebuilding it every frame.
//   strokePath([[[1, 2], [3, 4]]])   // "M 1.00 2.00 L 3.00 4.00"
import type { Point } from './annotationRecords'

export function segmentPath(points: readonly Point[]): string {
  let path = ''
  for (let i = 0; i < points.length; i++)
    path += `${i === 0 ? 'M' : ' L'} ${points[i][0].toFixed(2)} ${points[i][1].toFixed(2)}`
  return path
}

export function strokePath(segments: readonly (readonly Point[])[]): string {
  return segments.map(segmentPath).join(' ')
}

/** The path of a stroke being drawn; `extend` adds only the points it has not seen. */
export class LivePath {
  private text = ''
  private count = 0

  extend(points: readonly Point[]): string {
    if (points.length < this.count) this.reset()
    if (this.count < points.length) {
      const added = segmentPath(points.slice(this.count))
      this.text = this.count === 0 ? added : `${this.text} L${added.slice(1)}`
      this.count = points.length
    }
    return this.text
  }

  reset(): void {
    this.text = ''
    this.count = 0
  }
}
