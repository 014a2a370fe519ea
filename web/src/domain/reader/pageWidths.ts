// Which of the service's page widths to ask for: the narrowest one that covers
// the page box in device pixels (its width at zoom 100, times the zoom, times the
// screen's pixel ratio), so a page is as sharp as the screen shows it without
// downloading more than it can show. A box wider than the widest whole page
// gets tiles of its visible part on top of that page.
import { DEFAULT_PAGE_WIDTH, PAGE_WIDTHS, TILE_WIDTHS, type PageWidth, type TileWidth } from '@/api/reader'

/**
 * A width this much narrower than the box still counts as covering it: scaling
 * up by under 5 % is not visible, and it keeps a 1280 px box on the default.
 */
const COVER_TOLERANCE = 0.95

/** The page box's width in device pixels. */
export function deviceWidth(boxWidth: number, zoom: number, pixelRatio: number): number {
  const ratio = Number.isFinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1
  return Math.max(0, boxWidth) * (zoom / 100) * ratio
}

/** The narrowest width covering `devicePixels`; the widest when none does. */
export function pageWidthFor(devicePixels: number): PageWidth {
  const cover = PAGE_WIDTHS.find((width) => width >= devicePixels * COVER_TOLERANCE)
  return cover ?? PAGE_WIDTHS[PAGE_WIDTHS.length - 1]!
}

/** The narrowest tile width covering `devicePixels`; null when a whole page covers it. */
export function tileWidthFor(devicePixels: number): TileWidth | null {
  const wanted = devicePixels * COVER_TOLERANCE
  if (PAGE_WIDTHS[PAGE_WIDTHS.length - 1]! >= wanted) return null
  return TILE_WIDTHS.find((width) => width >= wanted) ?? TILE_WIDTHS[TILE_WIDTHS.length - 1]!
}

/**
 * A page image's size scaled to the default width, so the page box is laid
 * out the same whichever width is on screen.
 */
export function defaultWidthSize(
  natural: { width: number; height: number },
  shownWidth: PageWidth,
): { width: number; height: number } {
  const scale = DEFAULT_PAGE_WIDTH / shownWidth
  return { width: natural.width * scale, height: natural.height * scale }
}
