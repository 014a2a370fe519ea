// Which tiles of a page to show: those under the visible part of the page box,
// nearest the middle of the view first, each placed in percent of the box so
// it follows the box through any zoom.
import { TILE_SIZE, type TileWidth } from '@/api/reader'

/** The visible part of the page box, as fractions of its width and height (0..1). */
export interface VisibleFractions {
  left: number
  top: number
  right: number
  bottom: number
}

export interface TilePlace {
  column: number
  row: number
  /** Where the tile sits, in percent of the box's width (left, width) and height (top); its height follows the image. */
  leftPercent: number
  topPercent: number
  widthPercent: number
}

/** Tiles this far outside the view (in tile sizes) are fetched too, so a small scroll finds them ready. */
const MARGIN = 0.25

const clamp01 = (value: number) => Math.min(1, Math.max(0, value))

/**
 * The part of `box` inside `view` (both screen rectangles) as fractions of the
 * box; null when none of it is visible.
 */
export function visibleFractions(
  box: { left: number; top: number; width: number; height: number },
  view: { left: number; top: number; width: number; height: number },
): VisibleFractions | null {
  if (!(box.width > 0) || !(box.height > 0)) return null
  const fractions = {
    left: clamp01((view.left - box.left) / box.width),
    top: clamp01((view.top - box.top) / box.height),
    right: clamp01((view.left + view.width - box.left) / box.width),
    bottom: clamp01((view.top + view.height - box.top) / box.height),
  }
  return fractions.right > fractions.left && fractions.bottom > fractions.top ? fractions : null
}

/**
 * The tiles covering `visible` of a page `aspect` times as high as it is wide,
 * cut at `width`, nearest the middle of the view first.
 */
export function tilesInView(visible: VisibleFractions, aspect: number, width: TileWidth): TilePlace[] {
  if (!(aspect > 0)) return []
  const height = aspect * width
  const columns = Math.ceil(width / TILE_SIZE)
  const rows = Math.ceil(height / TILE_SIZE)
  const span = (from: number, to: number, size: number, count: number) => ({
    first: Math.max(0, Math.floor((from * size) / TILE_SIZE - MARGIN)),
    last: Math.min(count - 1, Math.ceil((to * size) / TILE_SIZE + MARGIN) - 1),
  })
  const across = span(visible.left, visible.right, width, columns)
  const down = span(visible.top, visible.bottom, height, rows)
  const middle = {
    x: ((visible.left + visible.right) / 2) * width,
    y: ((visible.top + visible.bottom) / 2) * height,
  }
  const tiles: { place: TilePlace; distance: number }[] = []
  for (let row = down.first; row <= down.last; row++) {
    for (let column = across.first; column <= across.last; column++) {
      const x = column * TILE_SIZE
      const y = row * TILE_SIZE
      tiles.push({
        place: {
          column,
          row,
          leftPercent: (x / width) * 100,
          topPercent: (y / height) * 100,
          widthPercent: (Math.min(TILE_SIZE, width - x) / width) * 100,
        },
        distance: Math.hypot(x + TILE_SIZE / 2 - middle.x, y + TILE_SIZE / 2 - middle.y),
      })
    }
  }
  return tiles.sort((a, b) => a.distance - b.distance).map(({ place }) => place)
}
