// The open book's bookmarks in the reader: the list, whether a page is
// bookmarked, the toggle (toolbar, key b, the tab's button) and removal from
// the list. Failures only reach the developer console.
//   const bookmarks = useReaderBookmarks(bookId, readerApi)
//   await bookmarks.load(); await bookmarks.toggle(currentPage.value)
import { ref } from 'vue'
import type { BookmarkRecord, Id } from '@/api/types'

export interface BookmarkApi {
  getBookmarks(bookId: Id): Promise<BookmarkRecord[]>
  createBookmark(bookId: Id, pageNumber: number): Promise<BookmarkRecord>
  deleteBookmark(id: Id): Promise<unknown>
}

export function useReaderBookmarks(bookId: Id, api: BookmarkApi) {
  const list = ref<BookmarkRecord[]>([])

  const onPage = (page: number) => list.value.find((bookmark) => bookmark.page_number === page)

  /** Replace the list by the service's; a failure keeps the old one. */
  async function load(): Promise<void> {
    try {
      const answer = await api.getBookmarks(bookId)
      list.value = Array.isArray(answer) ? answer : []
    } catch (failure) {
      console.error('Failed to load bookmarks:', failure)
    }
  }

  return {
    list,
    load,
    isBookmarked: (page: number) => onPage(page) !== undefined,

    /** Remove the page's bookmark or add one; after a failure the list is loaded again. */
    async toggle(page: number): Promise<void> {
      const existing = onPage(page)
      try {
        if (existing) {
          await api.deleteBookmark(existing.id)
          list.value = list.value.filter((bookmark) => bookmark.id !== existing.id)
        } else {
          const created = await api.createBookmark(bookId, page)
          list.value = [...list.value, created]
        }
      } catch (failure) {
        console.error(existing ? 'Failed to remove bookmark:' : 'Failed to add bookmark:', failure)
        await load()
      }
    },

    /** Remove one bookmark from the list's cross; on failure the list stays. */
    async remove(bookmark: BookmarkRecord): Promise<void> {
      try {
        await api.deleteBookmark(bookmark.id)
        list.value = list.value.filter((entry) => entry.id !== bookmark.id)
      } catch {
        // The row stays, which is all the user needs to see.
      }
    },
  }
}
