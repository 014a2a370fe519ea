import { describe, expect, it, vi } from 'vitest'
import type { BookmarkRecord } from '@/api/types'
import { aBookmark } from '@/testing/records'
import { useReaderBookmarks } from './useReaderBookmarks'

const bookmark = (id: number, page: number) => aBookmark({ id, book_id: 3, page_number: page })

function setup(list: BookmarkRecord[]) {
  const api = {
    getBookmarks: vi.fn(async () => list),
    createBookmark: vi.fn(async (_book: unknown, page: number) => bookmark(90, page)),
    deleteBookmark: vi.fn(async () => ({})),
  }
  return { api, bookmarks: useReaderBookmarks('3', api) }
}

describe('reader bookmarks', () => {
  it('toggles the current page on and off', async () => {
    const { api, bookmarks } = setup([bookmark(1, 4)])
    await bookmarks.load()
    await bookmarks.toggle(7)
    expect(api.createBookmark).toHaveBeenCalledWith('3', 7)
    expect(bookmarks.isBookmarked(7)).toBe(true)
    await bookmarks.toggle(4)
    expect(api.deleteBookmark).toHaveBeenCalledWith(1)
    expect(bookmarks.list.value.map((entry) => entry.page_number)).toEqual([7])
  })

  it('loads the list again after a failed toggle', async () => {
    const { api, bookmarks } = setup([bookmark(1, 4)])
    vi.spyOn(console, 'error').mockImplementation(() => undefined)
    api.createBookmark.mockRejectedValueOnce(new Error('offline'))
    await bookmarks.toggle(7)
    expect(api.getBookmarks).toHaveBeenCalledTimes(1)
    expect(bookmarks.list.value).toEqual([bookmark(1, 4)])
  })

  it('keeps the row when removing it from the list fails', async () => {
    const { api, bookmarks } = setup([bookmark(1, 4)])
    await bookmarks.load()
    api.deleteBookmark.mockRejectedValueOnce(new Error('offline'))
    await bookmarks.remove(bookmarks.list.value[0])
    expect(bookmarks.list.value).toHaveLength(1)
  })

  it.each([
    [2, []],
    [3, [7]],
  ])(
    'pressing b %i times in quick succession leaves the list equal to the service, without doubles',
    async (presses, pages) => {
      // The service's bookmarks in memory; every answer takes a moment, so later presses come while it is on its way.
      const stored: BookmarkRecord[] = []
      let nextId = 90
      const later = () => new Promise((resolve) => setTimeout(resolve, 5))
      const api = {
        getBookmarks: vi.fn(async () => [...stored]),
        createBookmark: vi.fn(async (_book: unknown, page: number) => {
          const created = bookmark(nextId++, page)
          stored.push(created)
          await later()
          return created
        }),
        deleteBookmark: vi.fn(async (id: unknown) => {
          const at = stored.findIndex((entry) => entry.id === id)
          if (at >= 0) stored.splice(at, 1)
          await later()
          return {}
        }),
      }
      const bookmarks = useReaderBookmarks('3', api)
      await Promise.all(Array.from({ length: presses }, () => bookmarks.toggle(7)))
      expect(stored.map((entry) => entry.page_number)).toEqual(pages)
      expect(bookmarks.list.value).toEqual(stored)
    },
  )
})
