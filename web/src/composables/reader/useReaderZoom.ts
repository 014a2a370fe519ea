// Zoom and fit: the page box's size at zoom 100 (from the image and the
// scroller's width), the layout at the current zoom, and zooming around a focus
// point so that point ends up in the middle of the view.
import { computed, nextTick } from 'vue'
import type { ReaderState } from './readerState'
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

export function useReaderZoom(state: ReaderState) {
  let naturalSize: { width: number; height: number } | null = null

  const layout = computed(() => pageLayout(state.zoom.value, state.fitSize.value))

  function refit() {
    if (!naturalSize) return
    const scroller = state.pageScrollEl.value
    const available = scroller ? innerWidth(scroller) : window.innerWidth
    state.fitSize.value = fitSize(available, naturalSize.width, naturalSize.height)
  }

  /** Fit the page box to a freshly loaded page image. */
  function fitTo(image: HTMLImageElement) {
    naturalSize = { width: image.naturalWidth, height: image.naturalHeight }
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
    zoomTo,
    zoomIn: () => zoomTo(state.zoom.value + ZOOM_STEP),
    zoomOut: () => zoomTo(state.zoom.value - ZOOM_STEP),
  }
}

export type ReaderZoom = ReturnType<typeof useReaderZoom>
