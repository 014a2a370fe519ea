// One reader visit: builds the state and its parts (page pipeline, page tiles,
// zoom, input, contents panel), opens the book (entitlement, initial page, first page),
// retries, leaves, and on close releases everything it made. The result is
// provided to the reader's components and to the parts built on the reader.
//   const reader = useReader({ bookId, pageQuery: () => route.query.page, libraryHolds })
import { useFullscreen, useResizeObserver } from '@vueuse/core'
import { computed, inject, onScopeDispose, provide, watch, type InjectionKey } from 'vue'
import { useRouter } from 'vue-router'
import { getBook } from '@/api/books'
import {
  clientImageSession,
  DEFAULT_PAGE_WIDTH,
  fetchImage,
  getProgress,
  pageImageUrl,
  pageThumbUrl,
  pageTileUrl,
} from '@/api/reader'
import { t } from '@/plugins/i18n'
import { paths } from '@/router/paths'
import { useAuthStore } from '@/stores/auth'
import { useLocaleStore } from '@/stores/locale'
import { createHook } from './hooks'
import {
  clampPage,
  entitledByRecord,
  isPreviewMode,
  pageCountOf,
  pageFromQuery,
} from '@/domain/reader/readerAccess'
import { createReaderState } from './readerState'
import { useContentsPanel } from './useContentsPanel'
import { decodeOffScreen, usePagePipeline } from './usePagePipeline'
import { usePageTiles } from './usePageTiles'
import { useReaderInput } from './useReaderInput'
import { useReaderZoom } from './useReaderZoom'
import { useLayoutWidth } from '@/composables/useLayoutWidth'

const OPEN_CLASS = 'reader-open'

export interface UndoRedo {
  undo(): void
  redo(): void
}

export interface ReaderOptions {
  bookId: string
  /** The route's `page` query, read once at opening. */
  pageQuery(): unknown
  /** Whether the user's library holds the book (a failure means no). */
  libraryHolds(bookId: string): Promise<boolean>
}

export function useReader(options: ReaderOptions) {
  const auth = useAuthStore()
  const locale = useLocaleStore()
  const router = useRouter()
  const state = createReaderState(options.bookId)
  const { narrow } = useLayoutWidth()
  const hooks = {
    /** Every change of the current page after opening (position saving, pulses); never the opening page. */
    pageChanged: createHook<[page: number]>(),
    /** A page change is starting; the current page is still the one being left. */
    pageLeaving: createHook(),
    /** Opening is done: load bookmarks and annotations here. */
    opened: createHook(),
    /** The page image loaded in the page box (measure the box here). */
    pageImageLoaded: createHook(),
    /** The screen is closing: flush unsaved work here. */
    closing: createHook(),
  }
  /** Replaced by the bookmark part; the key b calls it. */
  let toggleBookmark: () => void = () => {}
  /** Replaced by the search part: Ctrl/⌘+F opens it, Escape closes it (answering whether it was open). */
  let search: { open(): void; close(): boolean } = { open: () => {}, close: () => false }
  /** Replaced by the annotations part; Ctrl/⌘+Z and its redo keys call it. */
  let annotationHistory: UndoRedo = { undo: () => {}, redo: () => {} }
  // The token current in storage, so page requests follow a token the API client renewed;
  // a 401 joins the client's shared refresh.
  const imageSession = clientImageSession(() => auth.currentAccessToken())

  const pipeline = usePagePipeline(state, {
    tokenHeld: () => !!auth.token,
    download: (kind, page, width) =>
      fetchImage(
        kind === 'page' ? pageImageUrl(options.bookId, page, width) : pageThumbUrl(options.bookId, page),
        imageSession,
      ),
    decode: decodeOffScreen,
    now: () => performance.now(),
    onTurnStart: () => {
      input.resetWheel()
      hooks.pageLeaving.emit()
    },
    onPageChange: pageChanged,
  })
  const zoom = useReaderZoom(state)
  const tiles = usePageTiles(state, {
    canFetch: (page) => !!auth.token && !!state.book.value && page >= 1 && page <= pipeline.readable.value,
    download: (tile) => fetchImage(pageTileUrl(options.bookId, tile), imageSession),
  })
  const contents = useContentsPanel(state, pipeline, { narrow: () => narrow.value })
  const fullscreen = useFullscreen(state.readerRoot)
  watch(fullscreen.isFullscreen, (on) => (state.fullscreen.value = on), { immediate: true })

  function leaveAnnotateMode() {
    state.toolsOpen.value = false
    state.annotateMode.value = false
  }

  const input = useReaderInput(state, pipeline, zoom, {
    rightToLeft: () => locale.isRTL,
    toggleFullscreen: () => void fullscreen.toggle().catch(() => undefined),
    toggleBookmark: () => toggleBookmark(),
    openSearch: () => search.open(),
    undo: () => annotationHistory.undo(),
    redo: () => annotationHistory.redo(),
    escape: () => {
      if (state.toolsOpen.value || state.annotateMode.value) leaveAnnotateMode()
      else if (search.close()) return
      else if (state.contentsOpen.value) contents.close()
    },
    now: () => performance.now(),
  })
  // The scroller's width changes with the window and with the contents column beside it.
  useResizeObserver(state.pageScrollEl, () => zoom.refit())

  const previewMode = computed(() =>
    isPreviewMode(!!state.book.value, state.entitled.value, pipeline.readable.value),
  )
  const pageIdentity = computed(
    () => `${options.bookId}-${state.currentPage.value}-${state.retryCounter.value}`,
  )

  /** Whether the first page made it into the cache; Retry finishes the opening until it has. */
  let firstPageLoaded = false

  async function loadBook() {
    const book = await getBook(options.bookId)
    state.book.value = book
    state.pageCount.value = pageCountOf(book)
    let entitled = entitledByRecord(book, auth.isAdmin)
    if (!entitled) entitled = await options.libraryHolds(options.bookId).catch(() => false)
    state.entitled.value = entitled
  }

  async function startPage(): Promise<number> {
    const asked = pageFromQuery(options.pageQuery())
    if (asked !== null) return asked
    try {
      const saved = Number((await getProgress(options.bookId))?.page_number)
      return saved >= 1 ? saved : 1
    } catch {
      return 1
    }
  }

  /** Opening: the book and entitlement, the initial page, the first page and the thumbnails. */
  async function open() {
    state.loading.value = true
    state.imageShown.value = false
    state.error.value = null
    state.purchaseRequired.value = false
    try {
      if (!state.book.value) await loadBook()
      if (!state.entitled.value && pipeline.readable.value === 0) {
        pipeline.requirePurchase()
        return
      }
      state.currentPage.value = clampPage(await startPage(), pipeline.readable.value)
      zoom.settlePageWidth()
      firstPageLoaded = await pipeline.loadCurrentPage()
      contents.queuePagesTab()
      // A first page that cannot be fetched shows the error and Retry instead of loading forever.
      if (!firstPageLoaded && !state.error.value) failOpening()
    } catch {
      failOpening()
      if (!state.book.value) return
    }
    finishOpening()
  }

  function failOpening() {
    state.error.value = t('reader.error')
    state.loading.value = false
  }

  function finishOpening() {
    if (state.opened.value) return
    state.opened.value = true
    for (const element of [document.documentElement, document.body]) element.classList.add(OPEN_CLASS)
    hooks.opened.emit()
    void contents.scrollToCurrentCell()
  }

  // Called by the page pipeline only, when a page change lands. Opening sets its
  // first page directly and so never gets here: it must not save the position.
  function pageChanged(page: number) {
    if (state.contentsOpen.value && state.contentsTab.value === 'pages')
      void contents.scrollToCurrentCell('smooth')
    void pipeline.loadCurrentPage()
    pipeline.prefetchNeighbours(page)
    hooks.pageChanged.emit(page)
  }

  /** The error overlay's Retry. */
  async function retry() {
    if (!state.book.value || !firstPageLoaded) return open()
    state.error.value = null
    state.loading.value = true
    state.imageShown.value = false
    state.retryCounter.value++
    if (!pipeline.hasPage(state.currentPage.value) && !(await pipeline.loadCurrentPage())) failOpening()
  }

  /** The back button: out of full screen, then back in history or to the library. */
  async function leave() {
    if (fullscreen.isFullscreen.value) await fullscreen.exit().catch(() => undefined)
    if (window.history.length > 1) router.back()
    else void router.push(paths.library)
  }

  onScopeDispose(() => {
    hooks.closing.emit()
    contents.stop()
    pipeline.close()
    input.reset()
    for (const element of [document.documentElement, document.body]) element.classList.remove(OPEN_CLASS)
    if (fullscreen.isFullscreen.value) void fullscreen.exit().catch(() => undefined)
  })

  const reader = {
    state,
    hooks,
    narrow,
    previewMode,
    pageIdentity,
    readable: pipeline.readable,
    currentImageSource: pipeline.currentImageSource,
    pages: pipeline.pages,
    thumbnails: pipeline.thumbnails,
    /** Sharper tiles of the visible part of `page` at high zoom, to lay over its image. */
    tilesOn: tiles.shownOn,
    layout: zoom.layout,
    indicatorTotal: computed(() => contents.indicatorTotal()),
    open,
    retry,
    leave,
    goToPage: pipeline.goToPage,
    nextPage: pipeline.nextPage,
    previousPage: pipeline.previousPage,
    placeScroller: pipeline.placeScroller,
    zoomTo: zoom.zoomTo,
    zoomIn: zoom.zoomIn,
    zoomOut: zoom.zoomOut,
    toggleFullscreen: () => void fullscreen.toggle().catch(() => undefined),
    contents,
    leaveAnnotateMode,
    /** The bookmark part installs its toggle here (toolbar button and key b). */
    setBookmarkToggle(toggle: () => void) {
      toggleBookmark = toggle
    },
    /** The search part installs its opening and closing here (Ctrl/⌘+F and Escape). */
    setSearch(actions: { open(): void; close(): boolean }) {
      search = actions
    },
    /** The annotations part installs its undo and redo here (keys in annotate mode). */
    setUndoRedo(actions: UndoRedo) {
      annotationHistory = actions
    },
    /** The page image finished loading in the page box. */
    pageImageLoaded(image: HTMLImageElement) {
      zoom.fitTo(image, pipeline.currentImage.value?.width ?? DEFAULT_PAGE_WIDTH)
      pipeline.pageImageLoaded()
      hooks.pageImageLoaded.emit()
    },
    pageImageFailed: pipeline.pageImageFailed,
  }
  provide(readerKey, reader)
  return reader
}

export type Reader = ReturnType<typeof useReader>

export const readerKey: InjectionKey<Reader> = Symbol('reader')

/** The reader of the surrounding reader screen. */
export function useReaderContext(): Reader {
  const reader = inject(readerKey)
  if (!reader) throw new Error('useReaderContext() outside the reader screen')
  return reader
}
