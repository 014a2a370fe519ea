// Zoom and fit: the page box's size at zoom 100 (from the image and the
// scroller's width), the layout at the current zoom, and zooming around a focus
// point so that point ends up in the middle of the view. Also the page width
// (and beyond the widest, the tile width) asked of the service, once the zoom
// has settled.
import { computed, nextTick } from 'vue'
import { useDevicePixelRatio, watchDebounced } from '@vueuse/core'
import type { ReaderState } from './readerState'
import { DEFAULT_PAGE_WIDTH, type PageWidth } from '@/api/reader'
import { defaultWidthSize, deviceWidth, pageWidthFor, tileWidthFor } from '@/domain/reader/pageWidths'
import {
  clampZoom,
  fitSize,
  focusFractions,
  pageLayout,
  scrollForFocus,
  ZOOM_STEP,
} from '@/domain/reader/zoom'

/** The scroller's width inside its padding, so that a page at zoom 100 never overflows it. */
function innerWidth(scroller: HTMLElement): number {
  const style = getComputedStyle(scroller)
  return scroller.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0)
}

/** How long the zoom stays put before a sharper (or lighter) page width is asked for. */
export const ZOOM_SETTLE_MS = 300

export function useReaderZoom(state: ReaderState) {
  let naturalSize: { width: number; height: number } | null = null
  const { pixelRatio } = useDevicePixelRatio()

  /** The page box's width at zoom 100: its fit, or before the first image the view's width up to the default. */
  function boxWidth(): number {
    if (state.fitSize.value) return state.fitSize.value.w
    const scroller = state.pageScrollEl.value
    return Math.min(scroller ? innerWidth(scroller) : window.innerWidth, DEFAULT_PAGE_WIDTH)
  }
  const devicePixelsWanted = () => deviceWidth(boxWidth(), state.zoom.value, pixelRatio.value)

  /** Ask for the widths the page box needs now (opening asks before its first page). */
  function settlePageWidth() {
    const pixels = devicePixelsWanted()
    state.pageWidth.value = pageWidthFor(pixels)
    state.tileWidth.value = tileWidthFor(pixels)
  }
  // Zooming in steps or pinching changes the zoom many times a second; only where it stops counts.
  watchDebounced(devicePixelsWanted, settlePageWidth, { debounce: ZOOM_SETTLE_MS })

  const layout = computed(() => pageLayout(state.zoom.value, state.fitSize.value))

  function refit() {
    if (!naturalSize) return
    const scroller = state.pageScrollEl.value
    const available = scroller ? innerWidth(scroller) : window.innerWidth
    state.fitSize.value = fitSize(available, naturalSize.width, naturalSize.height)
  }

  /** Fit the page box to a freshly loaded page image, `width` pixels wide as asked of the service. */
  function fitTo(image: HTMLImageElement, width: PageWidth) {
    naturalSize = defaultWidthSize({ width: image.naturalWidth, height: image.naturalHeight }, width)
    refit()
  }

  function visibleCentre(scroller: HTMLElement) {
    const box = scroller.getBoundingClientRect()
    return { x: box.left + scroller.clientWidth / 2, y: box.top + scroller.clientHeight / 2 }
  }

  /** Zoom to `percent` (100..300), keeping `focus` (screen coordinates) in view. */
  async function zoomTo(percent: number, focus?: { x: number; y: number }) {
    const zoom = clampZoom(percent)
    if (zoom === state.zoom.value) return
    const scroller = state.pageScrollEl.value
    if (!scroller) {
      state.zoom.value = zoom
      return
    }
    const origin = scroller.getBoundingClientRect()
    const fractions = focusFractions(scroller, origin, focus ?? visibleCentre(scroller))
    state.zoom.value = zoom
    await nextTick()
    const { left, top } = scrollForFocus(fractions, scroller)
    scroller.scrollLeft = left
    scroller.scrollTop = top
  }

  return {
    layout,
    refit,
    fitTo,
    settlePageWidth,
    zoomTo,
    zoomIn: () => zoomTo(state.zoom.value + ZOOM_STEP),
    zoomOut: () => zoomTo(state.zoom.value - ZOOM_STEP),
  }
}

export type ReaderZoom = ReturnType<typeof useReaderZoom>
