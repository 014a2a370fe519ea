// The page pipeline of a reader visit: page and thumbnail caches, the current
// image source, loading the current page, page changes with their navigation
// generation (only the newest change takes effect), off-screen decoding before a
// swap, neighbour prefetch and the image's load and error handling.
// Pages come at the width in use (`state.pageWidth`, from zoom and screen
// density). A page cached at another width is shown at once and swapped for the
// wanted width once that one is decoded, so turning and zooming never wait.
import { computed, nextTick, reactive, watch } from 'vue'
import { PAGE_WIDTHS, type ImageAnswer, type PageWidth } from '@/api/reader'
import { t } from '@/plugins/i18n'
import type { ScrollTarget } from '@/domain/reader/gestures'
import { createImageCache, type ObjectUrls } from './imageCache'
import { pageKey, readablePageCount } from '@/domain/reader/readerAccess'
import type { ReaderState, TurnDirection } from './readerState'

export const TURN_CLEAR_MS = 700
export const NAVIGATION_LOCK_MS = 420

/** One page at one width. */
export interface PageImage {
  page: number
  width: PageWidth
}

/**
 * Bytes of page images held by a visit before the least recently used pages are
 * released (about 300 pages at the default width, 40 at the widest).
 */
export const PAGE_CACHE_BYTES = 96 * 1024 * 1024

export interface PipelineDeps {
  /** Whether a session is held (reactive: the auth store's token). */
  tokenHeld(): boolean
  /** A page at a width, or a thumbnail (which has one width). */
  download(kind: 'page' | 'thumb', page: number, width?: PageWidth): Promise<ImageAnswer>
  /** Decode an image off screen, resolving with what holds the decoded image; rejects when it cannot. */
  decode(url: string): Promise<unknown>
  now(): number
  urls?: ObjectUrls
  /** Called as every page change starts (the wheel state is reset there). */
  onTurnStart?(): void
  /** Called when a page change has landed on its page; setting the opening page is no change. */
  onPageChange?(page: number): void
}

/** Decode through an off-screen image (its load event where decode() is missing); resolves with the image. */
export function decodeOffScreen(url: string): Promise<HTMLImageElement> {
  const image = new Image()
  image.src = url
  if (typeof image.decode === 'function') return image.decode().then(() => image)
  return new Promise((resolve, reject) => {
    image.onload = () => resolve(image)
    image.onerror = () => reject(new Error('image did not load'))
  })
}

/** Pages within this distance of the current one stay decoded, ready to be shown at once. */
const DECODED_NEAR = 2

export function usePagePipeline(state: ReaderState, deps: PipelineDeps) {
  const readable = computed(() =>
    readablePageCount(state.book.value, state.pageCount.value, state.entitled.value),
  )
  const nothingReadable = () => !state.entitled.value && readable.value <= 0
  const canFetch = (page: number) =>
    deps.tokenHeld() && !!state.book.value && Number.isInteger(page) && page >= 1 && page <= readable.value
  const keyOf = (page: number) => pageKey(state.bookId, page)
  const imageKey = (image: PageImage) => `${keyOf(image.page)}@${image.width}`
  /** A page at the width in use. */
  const wanted = (page: number): PageImage => ({ page, width: state.pageWidth.value })

  // Decodes by image key, each holding its decoded image so a turn to a neighbour shows it without decoding again.
  const decodes = new Map<string, { page: number; ready: Promise<unknown> }>()
  // Images whose decode has finished (or failed): a width is swapped in only then.
  const decoded = reactive(new Set<string>())

  const pages = createImageCache<PageImage>({
    keyOf: imageKey,
    canFetch: ({ page }) => canFetch(page),
    download: ({ page, width }) => deps.download('page', page, width),
    onFailure: (_image, status) => {
      // Also for prefetches: the service says the rest of the book must be bought.
      if (status === 403 && !state.entitled.value) requirePurchase()
    },
    urls: deps.urls,
    maxBytes: PAGE_CACHE_BYTES,
    keep: ({ page }) => Math.abs(page - state.currentPage.value) <= DECODED_NEAR,
    onRelease: (image) => {
      decodes.delete(imageKey(image))
      decoded.delete(imageKey(image))
    },
  })
  const thumbnails = createImageCache<number>({
    keyOf,
    canFetch,
    download: (page) => deps.download('thumb', page),
    urls: deps.urls,
  })

  /** The widths `page` is cached at, narrowest first. */
  const cachedWidths = (page: number) => PAGE_WIDTHS.filter((width) => pages.has({ page, width }))
  /** Whether `page` is cached at any width. */
  const hasPage = (page: number) => cachedWidths(page).length > 0

  /**
   * The image to show for `page`: the wanted width once decoded; until then the
   * sharpest other width cached; the wanted width undecoded when it is all there is.
   */
  function imageToShow(page: number): PageImage | null {
    const want = wanted(page)
    const widths = cachedWidths(page)
    if (widths.includes(want.width) && decoded.has(imageKey(want))) return want
    const other = widths.filter((width) => width !== want.width).pop()
    if (other !== undefined) return { page, width: other }
    return widths.length > 0 ? want : null
  }

  /** The current page's image and the width it is at, or null when none is to be shown. */
  const currentImage = computed(() => {
    if (!state.book.value || !deps.tokenHeld() || nothingReadable()) return null
    const image = imageToShow(state.currentPage.value)
    const url = image && pages.url(image)
    return image && url ? { url, width: image.width } : null
  })
  const currentImageSource = computed(() => currentImage.value?.url ?? '')
  const pageOnScreen = () => currentImageSource.value !== '' && state.imageShown.value

  let turningTimer: ReturnType<typeof setTimeout> | null = null
  // The page whose image last finished loading in the page box: a sharper width of it is no new page.
  let pageLoaded: number | null = null

  function requirePurchase() {
    state.purchaseRequired.value = true
    state.error.value = t('reader.purchaseRequired')
    state.loading.value = false
  }

  /** Decode a cached image off screen; answers whether it is cached (a failed decode still shows it). */
  async function decodeImage(image: PageImage): Promise<boolean> {
    const url = pages.url(image)
    if (!url) return false
    const key = imageKey(image)
    let decode = decodes.get(key)
    if (!decode) {
      // A failed decode still shows the page: its element reports a real failure when it tries.
      const ready = deps
        .decode(url)
        .catch(() => undefined)
        .then((held) => {
          if (decodes.get(key) === decode) decoded.add(key)
          return held
        })
      decode = { page: image.page, ready }
      decodes.set(key, decode)
    }
    await decode.ready
    return pages.has(image)
  }

  /** Fetch `page` at the width in use and decode it; resolves whether it is cached. */
  async function fetchPage(page: number): Promise<boolean> {
    const image = wanted(page)
    return (await pages.fetch(image)) && decodeImage(image)
  }

  /** Fetch the pages around `page` and decode them ahead; decodes farther away are let go. */
  function prefetchNeighbours(page: number) {
    for (const [key, decode] of decodes)
      if (Math.abs(decode.page - page) > DECODED_NEAR) {
        decodes.delete(key)
        decoded.delete(key)
      }
    for (const neighbour of [page + 1, page - 1, page + 2, page - 2]) void fetchPage(neighbour)
  }

  /** Make sure the current page is cached; resolves whether it is. A sharper width follows in the background. */
  async function loadCurrentPage(): Promise<boolean> {
    if (!state.book.value || !deps.tokenHeld() || nothingReadable()) return false
    const page = state.currentPage.value
    if (hasPage(page)) {
      if (!state.error.value && state.imageShown.value) state.loading.value = false
      void fetchPage(page)
      return true
    }
    state.loading.value = true
    state.imageShown.value = false
    return pages.fetch(wanted(page))
  }

  // A new width in use (zoom settled, another screen): sharpen the page on screen and its neighbours.
  watch(
    () => state.pageWidth.value,
    () => {
      if (!hasPage(state.currentPage.value)) return
      void fetchPage(state.currentPage.value)
      prefetchNeighbours(state.currentPage.value)
    },
  )

  /** Put the scroller at the top or bottom of the page, as the last page change asked. */
  function placeScroller() {
    const scroller = state.pageScrollEl.value
    if (scroller) scroller.scrollTop = state.scrollTarget.value === 'bottom' ? scroller.scrollHeight : 0
  }

  function startTurn(page: number, direction: TurnDirection | undefined, target: ScrollTarget) {
    deps.onTurnStart?.()
    state.turnDirection.value = direction ?? (page > state.currentPage.value ? 'forward' : 'back')
    state.turning.value = true
    if (turningTimer !== null) clearTimeout(turningTimer)
    turningTimer = setTimeout(() => {
      state.turning.value = false
      turningTimer = null
    }, TURN_CLEAR_MS)
    state.scrollTarget.value = target
    state.navigationLock = deps.now() + NAVIGATION_LOCK_MS
    return ++state.navigationGeneration
  }

  /** Go to a page; a later change started meanwhile wins and this one then does nothing. */
  async function goToPage(
    page: number,
    direction?: TurnDirection,
    target: ScrollTarget = 'top',
  ): Promise<void> {
    if (!Number.isInteger(page) || page < 1 || page > readable.value || page === state.currentPage.value)
      return
    const generation = startTurn(page, direction, target)
    const hadPageOnScreen = pageOnScreen()
    const cached = hasPage(page)
    if (cached) state.backgroundLoad.value = false
    else if (hadPageOnScreen) state.backgroundLoad.value = true
    else {
      state.loading.value = true
      state.imageShown.value = false
    }
    const fetched = cached || (await pages.fetch(wanted(page)))
    if (generation !== state.navigationGeneration) return
    if (!fetched && !hasPage(page)) {
      state.backgroundLoad.value = false
      state.turning.value = false
      if (!hadPageOnScreen) {
        state.error.value ??= t('reader.error')
        state.loading.value = false
      }
      return
    }
    const shown = imageToShow(page)
    if (shown) await decodeImage(shown)
    if (generation !== state.navigationGeneration) return
    state.backgroundLoad.value = false
    state.currentPage.value = page
    state.error.value = null
    state.purchaseRequired.value = false
    state.loading.value = false
    state.imageShown.value = true
    deps.onPageChange?.(page)
    await nextTick()
    placeScroller()
    requestAnimationFrame(placeScroller)
    prefetchNeighbours(page)
  }

  function nextPage() {
    if (state.currentPage.value >= readable.value || state.backgroundLoad.value) return
    void goToPage(state.currentPage.value + 1, 'forward', 'top')
  }

  function previousPage() {
    if (state.currentPage.value <= 1 || state.backgroundLoad.value) return
    void goToPage(state.currentPage.value - 1, 'back', 'bottom')
  }

  /** The page image finished loading in the page box. */
  function pageImageLoaded() {
    state.imageShown.value = true
    state.loading.value = false
    state.error.value = null
    const page = state.currentPage.value
    // Only a page's first image places the scroller; a sharper one swapped in later leaves it be.
    if (state.scrollTarget.value === 'bottom' && pageLoaded !== page) placeScroller()
    pageLoaded = page
    for (const near of [page, page + 1, page - 1]) void fetchPage(near)
  }

  /** The cached image of the current page could not be shown. */
  function pageImageFailed() {
    state.imageShown.value = false
    state.loading.value = false
    if (!state.entitled.value) requirePurchase()
    else state.error.value = t('reader.failedToLoadPage')
  }

  /** Abandon any page change and release every object URL of both caches. */
  function close() {
    state.navigationGeneration++
    if (turningTimer !== null) clearTimeout(turningTimer)
    turningTimer = null
    state.backgroundLoad.value = false
    decodes.clear()
    decoded.clear()
    pages.releaseAll()
    thumbnails.releaseAll()
  }

  return {
    readable,
    pages,
    thumbnails,
    hasPage,
    fetchPage,
    currentImage,
    currentImageSource,
    requirePurchase,
    loadCurrentPage,
    prefetchNeighbours,
    placeScroller,
    goToPage,
    nextPage,
    previousPage,
    pageImageLoaded,
    pageImageFailed,
    close,
  }
}

export type PagePipeline = ReturnType<typeof usePagePipeline>
