// The open book's bookmarks in the reader: the list, whether a page is
// bookmarked, the toggle (toolbar, key b, the tab's button) and removal from
// the list. Changes go to the service one after another, each deciding on the
// list the one before left, so a quick second press of b never adds a second
// bookmark for the page. Failures only reach the developer console.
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
  let lastChange: Promise<void> = Promise.resolve()

  /** Run a change once every change asked for before it has answered. */
  function inTurn(change: () => Promise<void>): Promise<void> {
    lastChange = lastChange.then(change)
    return lastChange
  }

  /** Replace the list by the service's; a failure keeps the old one. */
  async function fetchList(): Promise<void> {
    try {
      const answer = await api.getBookmarks(bookId)
      list.value = Array.isArray(answer) ? answer : []
    } catch (failure) {
      console.error('Failed to load bookmarks:', failure)
    }
  }

  return {
    list,
    /** Load the list, in turn with the changes, so a late answer never hides one. */
    load: () => inTurn(fetchList),
    isBookmarked: (page: number) => onPage(page) !== undefined,

    /** Remove the page's bookmark or add one; after a failure the list is loaded again. */
    toggle(page: number): Promise<void> {
      return inTurn(async () => {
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
          await fetchList()
        }
      })
    },

    /** Remove one bookmark from the list's cross; on failure the list stays. */
    remove(bookmark: BookmarkRecord): Promise<void> {
      return inTurn(async () => {
        if (!list.value.some((entry) => entry.id === bookmark.id)) return
        try {
          await api.deleteBookmark(bookmark.id)
          list.value = list.value.filter((entry) => entry.id !== bookmark.id)
        } catch {
          // The row stays, which is all the user needs to see.
        }
      })
    },
  }
}
