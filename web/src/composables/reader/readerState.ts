// The state of one reader visit, shared by the reader's composables and
// components (and by the annotation and bookmark parts built on it). All of it
// is dropped when the screen closes.
import { ref, shallowRef } from 'vue'
import { readSession } from '@/platform/storage'
import type { ScrollTarget } from '@/domain/reader/gestures'
import type { ReaderBook } from '@/domain/reader/readerAccess'
import type { FitSize } from '@/domain/reader/zoom'
import { DEFAULT_PAGE_WIDTH, type PageWidth, type TileWidth } from '@/api/reader'

export const CONTENTS_TABS = ['pages', 'chapters', 'bookmarks', 'highlights'] as const
export type ContentsTab = (typeof CONTENTS_TABS)[number]
/** Session storage key of the contents tab last chosen. */
export const CONTENTS_TAB_KEY = 'reader_browse_tab'

export function storedContentsTab(): ContentsTab {
  const stored = readSession(CONTENTS_TAB_KEY)
  return (CONTENTS_TABS as readonly string[]).includes(stored ?? '') ? (stored as ContentsTab) : 'pages'
}

export type TurnDirection = 'forward' | 'back'

export function createReaderState(bookId: string) {
  return {
    /** The book id as the route gives it; it goes into page keys and paths unchanged. */
    bookId,
    book: shallowRef<ReaderBook | null>(null),
    pageCount: ref(1),
    entitled: ref(false),
    currentPage: ref(1),
    /** Full loading overlay requested. */
    loading: ref(true),
    /** The current page's image has finished loading in the page box. */
    imageShown: ref(false),
    error: ref<string | null>(null),
    purchaseRequired: ref(false),
    /** A page change waits for its image while the old page stays on screen. */
    backgroundLoad: ref(false),
    turning: ref(false),
    scrollTarget: ref<ScrollTarget>('top'),
    turnDirection: ref<TurnDirection>('forward'),
    zoom: ref(100),
    /** The page width asked of the service, for the settled zoom and the screen's density. */
    pageWidth: ref<PageWidth>(DEFAULT_PAGE_WIDTH),
    /** Tiles of the visible part are laid over the page at this width; null while the page width covers the box. */
    tileWidth: ref<TileWidth | null>(null),
    fitSize: shallowRef<FitSize | null>(null),
    /** Part of the page element's identity: bumping it rebuilds the element. */
    retryCounter: ref(0),
    fullscreen: ref(false),
    contentsOpen: ref(false),
    contentsTab: ref<ContentsTab>(storedContentsTab()),
    toolsOpen: ref(false),
    /** Pointer input goes to the annotation layer. */
    annotateMode: ref(false),
    /** A pointer is down on the annotation layer. */
    drawing: ref(false),
    /** All annotations of the page flash once. */
    pulse: ref(false),
    /** Opening finished far enough for bookmarks, annotations and keys. */
    opened: ref(false),
    /** Gesture page turns are refused until this time (ms, performance clock). */
    navigationLock: 0,
    /** Taken by every page change and on close; only the newest change may take effect. */
    navigationGeneration: 0,
    readerRoot: shallowRef<HTMLElement | null>(null),
    pageScrollEl: shallowRef<HTMLElement | null>(null),
    /** The page box: image and annotation layers, in page-percent coordinates. */
    readerContainer: shallowRef<HTMLElement | null>(null),
  }
}

export type ReaderState = ReturnType<typeof createReaderState>
