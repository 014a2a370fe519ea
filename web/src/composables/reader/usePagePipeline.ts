// The page pipeline of a reader visit: page and thumbnail caches, the current
// image source, loading the current page, page changes with their navigation
// generation (only the newest change takes effect), off-screen decoding before a
// swap, neighbour prefetch and the image's load and error handling.
import { computed, nextTick } from 'vue'
import type { ImageAnswer } from '@/api/reader'
import { t } from '@/plugins/i18n'
import type { ScrollTarget } from '@/domain/reader/gestures'
import { createImageCache, type ObjectUrls } from './imageCache'
import { pageKey, readablePageCount } from '@/domain/reader/readerAccess'
import type { ReaderState, TurnDirection } from './readerState'

export const TURN_CLEAR_MS = 700
export const NAVIGATION_LOCK_MS = 420

export interface PipelineDeps {
  /** Whether a session is held (reactive: the auth store's token). */
  tokenHeld(): boolean
  download(kind: 'page' | 'thumb', page: number): Promise<ImageAnswer>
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

  const pages = createImageCache({
    keyOf,
    canFetch,
    download: (page) => deps.download('page', page),
    onFailure: (_page, status) => {
      // Also for prefetches: the service says the rest of the book must be bought.
      if (status === 403 && !state.entitled.value) requirePurchase()
    },
    urls: deps.urls,
  })
  const thumbnails = createImageCache({
    keyOf,
    canFetch,
    download: (page) => deps.download('thumb', page),
    urls: deps.urls,
  })

  const currentImageSource = computed(() => {
    if (!state.book.value || !deps.tokenHeld() || nothingReadable()) return ''
    return pages.url(state.currentPage.value) ?? ''
  })
  const pageOnScreen = () => currentImageSource.value !== '' && state.imageShown.value

  let turningTimer: ReturnType<typeof setTimeout> | null = null
  // Decodes by page key, each holding its decoded image so a turn to a neighbour shows it without decoding again.
  const decodes = new Map<string, { page: number; ready: Promise<unknown> }>()

  function requirePurchase() {
    state.purchaseRequired.value = true
    state.error.value = t('reader.purchaseRequired')
    state.loading.value = false
  }

  /** Decode a cached page off screen; answers whether it is cached (a failed decode still shows it). */
  async function decodePage(page: number): Promise<boolean> {
    const url = pages.url(page)
    if (!url) return false
    const key = keyOf(page)
    let decode = decodes.get(key)
    if (!decode) {
      // A failed decode still shows the page: its element reports a real failure when it tries.
      decode = { page, ready: deps.decode(url).catch(() => undefined) }
      decodes.set(key, decode)
    }
    await decode.ready
    return pages.has(page)
  }

  /** Fetch the pages around `page` and decode them ahead; decodes farther away are let go. */
  function prefetchNeighbours(page: number) {
    for (const [key, decode] of decodes) if (Math.abs(decode.page - page) > DECODED_NEAR) decodes.delete(key)
    for (const neighbour of [page + 1, page - 1, page + 2, page - 2]) {
      void pages.fetch(neighbour).then((cached) => cached && decodePage(neighbour))
    }
  }

  /** Make sure the current page is cached; resolves whether it is. */
  async function loadCurrentPage(): Promise<boolean> {
    if (!state.book.value || !deps.tokenHeld() || nothingReadable()) return false
    const page = state.currentPage.value
    if (pages.has(page)) {
      if (!state.error.value && state.imageShown.value) state.loading.value = false
      return true
    }
    state.loading.value = true
    state.imageShown.value = false
    return pages.fetch(page)
  }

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
    if (pages.has(page)) state.backgroundLoad.value = false
    else if (hadPageOnScreen) state.backgroundLoad.value = true
    else {
      state.loading.value = true
      state.imageShown.value = false
    }
    const fetched = await pages.fetch(page)
    if (generation !== state.navigationGeneration) return
    if (!fetched && !pages.has(page)) {
      state.backgroundLoad.value = false
      state.turning.value = false
      if (!hadPageOnScreen) {
        state.error.value ??= t('reader.error')
        state.loading.value = false
      }
      return
    }
    await decodePage(page)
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
    if (state.scrollTarget.value === 'bottom') placeScroller()
    const page = state.currentPage.value
    for (const near of [page, page + 1, page - 1]) void pages.fetch(near)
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
    pages.releaseAll()
    thumbnails.releaseAll()
  }

  return {
    readable,
    pages,
    thumbnails,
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
