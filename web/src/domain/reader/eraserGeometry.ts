// The eraser's geometry in page percent. Distances that must look round on
// screen are measured in page widths: y differences are divided by the page
// aspect a (box width ÷ height), so a circle on screen is an ellipse in percent.
//   const pieces = cutPolyline(points, centre, radius, minLength, aspect)
import type { Point } from './annotationRecords'

const SAME_POINT = 1e-6

export function distance(a: Point, b: Point, aspect: number): number {
  return Math.sqrt(squaredDistance(a, b, aspect))
}

// Math.hypot is several times slower than the plain square root here, and the
// eraser measures every point of every stroke it touches.
function squaredDistance(a: Point, b: Point, aspect: number): number {
  const dx = a[0] - b[0]
  const dy = (a[1] - b[1]) / aspect
  return dx * dx + dy * dy
}

/**
 * Distance from p to the piece a–b: the nearest point is found by projection in
 * plain percent (clamped to the piece), the distance to it is aspect-corrected.
 */
export function pieceDistance(p: Point, a: Point, b: Point, aspect: number): number {
  return Math.sqrt(squaredPieceDistance(p, a, b, aspect))
}

/** The square of `pieceDistance`, without allocating. */
export function squaredPieceDistance(p: Point, a: Point, b: Point, aspect: number): number {
  const dx = b[0] - a[0]
  const dy = b[1] - a[1]
  const lengthSquared = dx * dx + dy * dy
  if (lengthSquared === 0) return squaredDistance(p, b, aspect)
  const t = Math.min(1, Math.max(0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / lengthSquared))
  const nx = p[0] - (a[0] + t * dx)
  const ny = (p[1] - (a[1] + t * dy)) / aspect
  return nx * nx + ny * ny
}

/** Where the piece a–b crosses the circle (centre c, radius r), in order from a; none, one (a touch) or two. */
export function circleCrossings(a: Point, b: Point, c: Point, r: number, aspect: number): Point[] {
  // Solve |a + t(b − a) − c| = r in the aspect-corrected space, where the circle is round.
  const dx = b[0] - a[0]
  const dy = (b[1] - a[1]) / aspect
  const fx = a[0] - c[0]
  const fy = (a[1] - c[1]) / aspect
  const qa = dx * dx + dy * dy
  if (qa < 1e-12) return []
  const qb = 2 * (fx * dx + fy * dy)
  const qc = fx * fx + fy * fy - r * r
  let discriminant = qb * qb - 4 * qa * qc
  if (discriminant < -1e-8) return []
  if (discriminant < 0) discriminant = 0
  const root = Math.sqrt(discriminant)
  const ts = [(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)]
    .filter((t) => t >= -1e-6 && t <= 1 + 1e-6)
    .map((t) => Math.min(1, Math.max(0, t)))
    .sort((x, y) => x - y)
  const kept = ts.filter((t, i) => i === 0 || t - ts[i - 1] >= 1e-5)
  return kept.map((t): Point => [a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])])
}

/**
 * The parts of a polyline left outside the eraser circle. A gap shorter than
 * `minLength` after the line leaves the circle is not started as a piece, and a
 * piece needs two distinct points; so the result never holds a point inside.
 */
export function cutPolyline(
  points: Point[],
  c: Point,
  r: number,
  minLength: number,
  aspect: number,
): Point[][] {
  const pieces: Point[][] = []
  let piece: Point[] = []
  // Where the line last left the circle, until a point at least minLength away follows.
  let anchor: Point | null = null

  const rr = r * r
  const inside = (p: Point) => squaredDistance(p, c, aspect) <= rr
  const append = (p: Point) => {
    const last = piece[piece.length - 1]
    if (last && Math.abs(last[0] - p[0]) <= SAME_POINT && Math.abs(last[1] - p[1]) <= SAME_POINT) return
    piece.push(p)
  }
  const close = () => {
    if (piece.length >= 2) pieces.push(piece)
    piece = []
  }
  const appendIfFar = (p: Point, from: Point) => {
    if (distance(p, from, aspect) < minLength) return
    append(p)
    anchor = null
  }

  if (points.length === 0) return pieces
  let previous = points[0]
  let previousInside = inside(previous)
  if (!previousInside) append(previous)

  for (let i = 1; i < points.length; i++) {
    const current = points[i]
    const currentInside = inside(current)
    if (!previousInside && !currentInside) {
      if (squaredPieceDistance(c, previous, current, aspect) <= rr) {
        const crossings = circleCrossings(previous, current, c, r, aspect)
        if (crossings.length === 2) {
          const [entry, exit] = crossings
          append(entry)
          close()
          anchor = entry
          if (distance(entry, exit, aspect) >= minLength) {
            append(exit)
            append(current)
            anchor = null
          } else appendIfFar(current, entry)
        } else {
          close()
          anchor = previous
          appendIfFar(current, previous)
        }
      } else if (anchor) appendIfFar(current, anchor)
      else append(current)
    } else if (!previousInside && currentInside) {
      const entry = circleCrossings(previous, current, c, r, aspect)[0] ?? previous
      append(entry)
      close()
      anchor = entry
    } else if (previousInside && !currentInside) {
      close()
      const crossings = circleCrossings(previous, current, c, r, aspect)
      const exit = crossings[crossings.length - 1] ?? current
      if (!anchor || distance(exit, anchor, aspect) >= minLength) {
        append(exit)
        append(current)
        anchor = null
      } else appendIfFar(current, anchor)
    } else {
      anchor ??= previous
    }
    previous = current
    previousInside = currentInside
  }
  close()
  return pieces
}
