// The reader's stored marks: annotations (sync and drawing), bookmarks, the
// contents panel's bookmark and highlight lists with their badges, the pulse
// that points out a page's annotations, the saved reading position, and the
// marks kept from an earlier visit that could not be sent then. It plugs into
// the reader through the reader's hooks and state.
//   const annotations = useReaderAnnotations(reader)   // in ReaderView's setup
import { useTimeoutFn } from '@vueuse/core'
import { computed, inject, nextTick, provide, ref, watch, type InjectionKey, type Ref } from 'vue'
import * as readerApi from '@/api/reader'
import { annotatedPages, filterAnnotatedPages, filterBookmarks } from '@/domain/reader/annotationSummary'
import { unsentMarksKey } from '@/domain/reader/unsentMarks'
import { useAuthStore } from '@/stores/auth'
import { useLocaleStore } from '@/stores/locale'
import { useThemeStore } from '@/stores/theme'
import { createAnnotationSync } from './annotationSync'
import { type AnnotationHost, useAnnotator } from './useAnnotator'
import { useReaderBookmarks } from './useReaderBookmarks'
import { useReadingPosition } from './useReadingPosition'
import { useUnsentMarks } from './useUnsentMarks'

interface HookLike<Args extends unknown[]> {
  on(listener: (...args: Args) => void): unknown
}

/** What these parts need of the reader (its state, hooks, paging and contents panel). */
export interface NotesReader extends AnnotationHost {
  state: AnnotationHost['state'] & {
    bookId: string
    pulse: Ref<boolean>
    contentsTab: Ref<string>
  }
  hooks: {
    opened: HookLike<[]>
    pageChanged: HookLike<[page: number]>
    pageLeaving: HookLike<[]>
    pageImageLoaded: HookLike<[]>
    closing: HookLike<[]>
  }
  goToPage(page: number): unknown
  contents: {
    close(): void
    queueThumbnails(pages: readonly number[]): void
    registerTabPages(tab: 'bookmarks', pages: () => number[]): unknown
  }
  setBookmarkToggle(toggle: () => void): void
  setUndoRedo(actions: { undo(): void; redo(): void }): void
}

export const PULSE_MS = 1000

export function useReaderAnnotations(reader: NotesReader) {
  const { state } = reader
  const locale = useLocaleStore()
  const theme = useThemeStore()
  const userId = useAuthStore().user?.id ?? null
  const unsent = useUnsentMarks(userId === null ? null : unsentMarksKey(userId, state.bookId))
  const sync = createAnnotationSync({
    bookId: state.bookId,
    api: readerApi,
    onPendingChange: unsent.keep,
    onSendFailed: unsent.waiting,
  })
  // Marks an earlier visit could not send show at once and go out once the list is in.
  const kept = unsent.kept()
  if (kept) sync.restore(kept)
  const annotator = useAnnotator(reader, sync, { rightToLeft: () => locale.isRTL })
  reader.setUndoRedo({ undo: annotator.undo, redo: annotator.redo })
  const bookmarks = useReaderBookmarks(state.bookId, readerApi)
  const position = useReadingPosition(state.bookId, readerApi)

  const bookmarkQuery = ref('')
  const highlightQuery = ref('')
  const bookmarkRows = computed(() => filterBookmarks(bookmarks.list.value, bookmarkQuery.value))
  const summary = computed(() => annotatedPages(sync.records.value, sync.cache))
  const highlightRows = computed(() => filterAnnotatedPages(summary.value, highlightQuery.value))
  const badges = computed(() => ({
    bookmarks: bookmarks.list.value.length,
    highlights: summary.value.length,
  }))
  const annotatedPageSet = computed(() => new Set(summary.value.map((entry) => entry.page)))
  const currentBookmarked = computed(() => bookmarks.isBookmarked(state.currentPage.value))

  const toggleBookmark = () => void bookmarks.toggle(state.currentPage.value)
  reader.setBookmarkToggle(toggleBookmark)

  // Thumbnails of the bookmarked pages load while their tab shows.
  const bookmarkPages = () => bookmarkRows.value.map((bookmark) => bookmark.page_number)
  reader.contents.registerTabPages('bookmarks', bookmarkPages)
  watch(bookmarkRows, () => {
    if (state.contentsOpen.value && state.contentsTab.value === 'bookmarks')
      reader.contents.queueThumbnails(bookmarkPages())
  })

  const pulseEnd = useTimeoutFn(() => (state.pulse.value = false), PULSE_MS, { immediate: false })
  let pendingPulse: number | null = null

  /** Flash every annotation of the page once; a running flash starts again. */
  function pulse() {
    pulseEnd.stop()
    state.pulse.value = false
    // Set again only after the view dropped the flash, so the animation restarts.
    void nextTick(() =>
      requestAnimationFrame(() => {
        state.pulse.value = true
        pulseEnd.start()
      }),
    )
  }

  function closePanelsWhenNarrow() {
    if (!reader.narrow.value) return
    reader.contents.close()
    state.toolsOpen.value = false
  }

  /** A highlights row: go to the page (when elsewhere) and flash its annotations. */
  function showAnnotations(page: number) {
    closePanelsWhenNarrow()
    if (page === state.currentPage.value) {
      pulse()
      return
    }
    pendingPulse = page
    reader.goToPage(page)
  }

  /** A bookmarks row: go to its page. */
  function openBookmark(page: number) {
    reader.goToPage(page)
    closePanelsWhenNarrow()
  }

  reader.hooks.opened.on(async () => {
    if (kept) unsent.waiting()
    await bookmarks.load()
    await sync.load()
    if (kept) await sync.flush()
  })
  // A note being written belongs to the page it was pinned on.
  reader.hooks.pageLeaving.on(() => annotator.saveDraft())
  reader.hooks.pageImageLoaded.on(() => annotator.measure())
  reader.hooks.pageChanged.on((page) => {
    position.pageChanged(page)
    if (pendingPulse === page) {
      pendingPulse = null
      pulse()
    }
  })
  reader.hooks.closing.on(() => {
    position.cancel()
    void sync.flush()
  })

  return {
    sync,
    annotator,
    unsentNotice: unsent.notice,
    bookmarks,
    bookmarkQuery,
    highlightQuery,
    bookmarkRows,
    summary,
    highlightRows,
    badges,
    annotatedPageSet,
    currentBookmarked,
    toggleBookmark,
    showAnnotations,
    openBookmark,
    dark: computed(() => theme.isDark),
  }
}

export type ReaderAnnotations = ReturnType<typeof useReaderAnnotations>

const readerAnnotationsKey: InjectionKey<ReaderAnnotations> = Symbol('readerAnnotations')

/** Hand the annotations parts to the reader's components below; answers them for the screen's template. */
export function provideReaderAnnotations(annotations: ReaderAnnotations): ReaderAnnotations {
  provide(readerAnnotationsKey, annotations)
  return annotations
}

/** The annotations parts of the surrounding reader screen. */
export function useReaderAnnotationsContext(): ReaderAnnotations {
  const annotations = inject(readerAnnotationsKey)
  if (!annotations) throw new Error('useReaderAnnotationsContext() outside the reader screen')
  return annotations
}
