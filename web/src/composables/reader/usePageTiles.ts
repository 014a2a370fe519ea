// Tiles of the visible part of the current page, laid over the page image when
// the settled zoom needs more device pixels than the widest whole page has
// (`state.tileWidth`). Which part is visible is measured after every scroll,
// zoom, page change and refit; the tiles nearest the middle of the view are
// downloaded first, a few at a time, and a tile the view has left by the time
// its turn comes is not downloaded at all. Then the tiles a page turn would show
// are fetched. Tiles are held in a byte-bounded cache, so scrolling back (or
// turning) shows them at once.
import { useEventListener, useThrottleFn } from '@vueuse/core'
import { computed, onScopeDispose, shallowRef, watch } from 'vue'
import type { ImageAnswer, PageTile } from '@/api/reader'
import {
  tilesInView,
  visibleFractions,
  type TilePlace,
  type VisibleFractions,
} from '@/domain/reader/pageTiles'
import { createImageCache, type ObjectUrls } from './imageCache'
import type { ReaderState } from './readerState'

/** Bytes of tiles held before the least recently used are released (some 300 tiles). */
export const TILE_CACHE_BYTES = 48 * 1024 * 1024
/** Tile downloads at once: the rest wait, so page downloads still find a free connection. */
export const TILE_DOWNLOADS_AT_ONCE = 4
/** How often scrolling measures the view again. */
const SCROLL_MEASURE_MS = 120

export interface PageTilesDeps {
  /** Whether `page` may be fetched now (a session is held, the page is readable). */
  canFetch(page: number): boolean
  download(tile: PageTile): Promise<ImageAnswer>
  urls?: ObjectUrls
}

/** A tile ready to be drawn: its address and its place on the page box. */
export interface ShownTile extends PageTile, TilePlace {
  key: string
  url: string
}

const keyOf = (tile: PageTile) => `${tile.page}@${tile.width}/${tile.column},${tile.row}`

export function usePageTiles(state: ReaderState, deps: PageTilesDeps) {
  // The visible part of the page box, and the page it was measured on: right after a
  // page change it still describes the last page until measured again.
  const visible = shallowRef<{ page: number; fractions: VisibleFractions } | null>(null)
  const visibleNow = () => (visible.value?.page === state.currentPage.value ? visible.value.fractions : null)
  // Tiles whose download failed at this page and width: not asked again until either changes.
  const failed = new Set<string>()
  const downloading = new Set<string>()

  const tiles = createImageCache<PageTile>({
    keyOf,
    canFetch: (tile) => deps.canFetch(tile.page),
    download: deps.download,
    onFailure: (tile) => failed.add(keyOf(tile)),
    urls: deps.urls,
    maxBytes: TILE_CACHE_BYTES,
    keep: (tile) => wanted.value.some((place) => keyOf(place) === keyOf(tile)),
  })

  /** The tiles the view needs now, nearest its middle first. */
  const wanted = computed<(PageTile & TilePlace)[]>(() => {
    const width = state.tileWidth.value
    const fit = state.fitSize.value
    const seen = visibleNow()
    if (width === null || !fit || !seen) return []
    const page = state.currentPage.value
    return tilesInView(seen, fit.h / fit.w, width).map((place) => ({ ...place, page, width }))
  })

  /**
   * Once the view's own tiles are in: the tiles the view will show after a turn, of
   * the next page at its top and the previous one at its bottom (a turn keeps the
   * sideways scroll and goes to the top or bottom), so turning at high zoom is sharp at once.
   */
  const ahead = computed<PageTile[]>(() => {
    const width = state.tileWidth.value
    const fit = state.fitSize.value
    const seen = visibleNow()
    if (width === null || !fit || !seen) return []
    const height = seen.bottom - seen.top
    const page = state.currentPage.value
    const after = { ...seen, top: 0, bottom: height }
    const before = { ...seen, top: 1 - height, bottom: 1 }
    return [
      ...tilesInView(after, fit.h / fit.w, width).map((place) => ({ ...place, page: page + 1, width })),
      ...tilesInView(before, fit.h / fit.w, width).map((place) => ({ ...place, page: page - 1, width })),
    ].filter((tile) => tile.page >= 1 && deps.canFetch(tile.page))
  })

  const shown = computed<ShownTile[]>(() =>
    wanted.value.flatMap((tile) => {
      const url = tiles.url(tile)
      return url ? [{ ...tile, key: keyOf(tile), url }] : []
    }),
  )

  const missing = (list: PageTile[]) =>
    list.filter((tile) => !tiles.has(tile) && !failed.has(keyOf(tile)) && !downloading.has(keyOf(tile)))

  /** Start downloads until TILE_DOWNLOADS_AT_ONCE run: the view's tiles, and only once they are all asked for, those ahead. */
  function downloadMore() {
    const inView = missing(wanted.value)
    const next =
      inView.length > 0 || wanted.value.some((tile) => downloading.has(keyOf(tile)))
        ? inView
        : missing(ahead.value)
    for (const tile of next) {
      if (downloading.size >= TILE_DOWNLOADS_AT_ONCE) return
      const key = keyOf(tile)
      downloading.add(key)
      void tiles.fetch(tile).finally(() => {
        downloading.delete(key)
        downloadMore()
      })
    }
  }
  watch(wanted, downloadMore)
  watch([() => state.currentPage.value, () => state.tileWidth.value], () => failed.clear())

  /** Which part of the page box the scroller shows now. */
  function measure() {
    const box = state.readerContainer.value
    const scroller = state.pageScrollEl.value
    // While a page turns in, the scroller still shows where the last page was left.
    if (state.tileWidth.value === null || state.turning.value || !box || !scroller) {
      visible.value = null
      return
    }
    const frame = scroller.getBoundingClientRect()
    const fractions = visibleFractions(box.getBoundingClientRect(), {
      left: frame.left + scroller.clientLeft,
      top: frame.top + scroller.clientTop,
      width: scroller.clientWidth,
      height: scroller.clientHeight,
    })
    visible.value = fractions && { page: state.currentPage.value, fractions }
  }
  useEventListener(
    () => state.pageScrollEl.value,
    'scroll',
    useThrottleFn(measure, SCROLL_MEASURE_MS, true),
    {
      passive: true,
    },
  )
  watch(
    [
      state.tileWidth,
      state.turning,
      state.zoom,
      state.currentPage,
      state.fitSize,
      state.readerContainer,
      state.pageScrollEl,
    ],
    measure,
    { flush: 'post' },
  )

  onScopeDispose(() => tiles.releaseAll())

  return {
    /** Tiles ready to be drawn over `page` (none for a page other than the current one). */
    shownOn: (page: number) => shown.value.filter((tile) => tile.page === page),
  }
}
