// The contents panel: open or closed, the chosen tab (kept in session storage),
// the thumbnail queue behind the pages tab and keeping the current page's cell
// in view. The bookmarks tab hands its own page list to `queueThumbnails`.
import { nextTick, watch } from 'vue'
import { writeSession } from '@/platform/storage'
import { CONTENTS_TAB_KEY, type ContentsTab, type ReaderState } from './readerState'
import { createThumbnailQueue, nearestFirst } from '@/domain/reader/thumbnailQueue'
import type { PagePipeline } from './usePagePipeline'

export function useContentsPanel(state: ReaderState, pipeline: PagePipeline, options: { narrow(): boolean }) {
  const queue = createThumbnailQueue((page) => pipeline.thumbnails.fetch(page))
  /** Page lists of the other tabs (the bookmarks tab registers its filtered pages). */
  const tabPages: Partial<Record<ContentsTab, () => number[]>> = {}

  function indicatorTotal(): number {
    const readable = pipeline.readable.value
    return !state.entitled.value && readable > 0 ? readable : state.pageCount.value
  }

  function queueThumbnails(pages: readonly number[]) {
    void queue.run(pages)
  }

  function queuePagesTab() {
    queueThumbnails(nearestFirst(state.currentPage.value, indicatorTotal()))
  }

  function queueTab(tab: ContentsTab) {
    if (tab === 'pages') queuePagesTab()
    else if (tab !== 'highlights' && tabPages[tab]) queueThumbnails(tabPages[tab]!())
  }

  /** Bring the current page's cell of the pages grid into view. */
  async function scrollToCurrentCell(behavior: ScrollBehavior = 'auto') {
    await nextTick()
    const cell = state.readerRoot.value?.querySelector(`[data-thumb="${state.currentPage.value}"]`)
    cell?.scrollIntoView?.({ block: 'nearest', behavior })
  }

  function toggle() {
    const open = !state.contentsOpen.value
    state.contentsOpen.value = open
    if (!open) return
    if (options.narrow()) state.toolsOpen.value = false
    if (state.contentsTab.value === 'pages') {
      queuePagesTab()
      void scrollToCurrentCell()
    } else queueTab(state.contentsTab.value)
  }

  function close() {
    state.contentsOpen.value = false
  }

  function chooseTab(tab: ContentsTab) {
    state.contentsTab.value = tab
    if (state.contentsOpen.value) queueTab(tab)
  }

  watch(state.contentsTab, (tab) => writeSession(CONTENTS_TAB_KEY, tab))

  /** A cell of the pages grid: go to its page; the narrow layout also closes both panels. */
  function openPage(page: number) {
    void pipeline.goToPage(page)
    if (options.narrow()) {
      state.contentsOpen.value = false
      state.toolsOpen.value = false
    }
  }

  return {
    indicatorTotal,
    queueThumbnails,
    queuePagesTab,
    registerTabPages: (tab: ContentsTab, pages: () => number[]) => (tabPages[tab] = pages),
    scrollToCurrentCell,
    toggle,
    close,
    chooseTab,
    openPage,
    stop: () => queue.stop(),
  }
}
