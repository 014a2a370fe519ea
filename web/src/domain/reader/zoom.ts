// Zoom arithmetic: the zoom range, the fit size of a page at zoom 100, the
// page's layout at a zoom, and the scroll position that brings a focus point to
// the middle of the view after zooming.

export const MIN_ZOOM = 100
export const MAX_ZOOM = 300
export const ZOOM_STEP = 25

export interface FitSize {
  w: number
  h: number
}

export function clampZoom(zoom: number): number {
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, Math.round(zoom)))
}

/** The page box at zoom 100: as wide as the view allows, never beyond the image's own width. */
export function fitSize(availableWidth: number, naturalWidth: number, naturalHeight: number): FitSize | null {
  if (!(naturalWidth > 0) || !(naturalHeight > 0)) return null
  const width = Math.min(Math.max(1, availableWidth), naturalWidth)
  return { w: Math.round(width), h: Math.round((naturalHeight / naturalWidth) * width) }
}

export interface PageLayout {
  outer: Record<string, string>
  page: Record<string, string>
}

/** Styles of the box sized to the zoomed page and of the page box inside it. */
export function pageLayout(zoom: number, fit: FitSize | null): PageLayout {
  const scale = zoom / 100
  const transform = { transform: `scale(${scale})`, transformOrigin: '0 0' }
  if (fit) {
    return {
      outer: { width: `${Math.round(fit.w * scale)}px`, height: `${Math.round(fit.h * scale)}px` },
      page: {
        position: 'absolute',
        top: '0',
        left: '0',
        width: `${fit.w}px`,
        height: `${fit.h}px`,
        ...transform,
      },
    }
  }
  return {
    outer: scale === 1 ? { width: '100%' } : { width: `${Math.round(100 * scale)}%`, maxWidth: 'none' },
    page: { width: '100%', ...transform },
  }
}

export interface ScrollBox {
  scrollLeft: number
  scrollTop: number
  scrollWidth: number
  scrollHeight: number
  clientWidth: number
  clientHeight: number
}

export interface FocusFractions {
  fx: number
  fy: number
}

/** Where a screen point lies within the scroller's content, as fractions of its size. */
export function focusFractions(
  box: ScrollBox,
  origin: { left: number; top: number },
  focus: { x: number; y: number },
): FocusFractions {
  return {
    fx: (box.scrollLeft + focus.x - origin.left) / Math.max(1, box.scrollWidth),
    fy: (box.scrollTop + focus.y - origin.top) / Math.max(1, box.scrollHeight),
  }
}

/** The scroll position that puts the recorded fractions in the middle of the view. */
export function scrollForFocus(
  fractions: FocusFractions,
  box: Omit<ScrollBox, 'scrollLeft' | 'scrollTop'>,
): { left: number; top: number } {
  return {
    left: Math.max(0, fractions.fx * box.scrollWidth - box.clientWidth / 2),
    top: Math.max(0, fractions.fy * box.scrollHeight - box.clientHeight / 2),
  }
}

/** The zoom a pinch asks for: the starting zoom scaled by how far the fingers moved apart. */
export function pinchZoom(startZoom: number, startDistance: number, distance: number): number {
  return (startZoom * distance) / Math.max(1, startDistance)
}
