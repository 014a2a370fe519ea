import { flushPromises } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import * as readerApi from '@/api/reader'
import type { BookmarkRecord } from '@/api/types'
import { mountScreen } from '@/testing/mount'
import { aBookmark } from '@/testing/records'
import { setI18nLocale } from '@/plugins/i18n'
import BookmarksView from './BookmarksView.vue'

vi.mock('@/api/reader', () => ({ getAllBookmarks: vi.fn() }))
const api = vi.mocked(readerApi)

const threeDaysAgo = new Date(Date.now() - 3 * 86_400_000 - 60_000).toISOString()
const bookmark = (fields: Partial<BookmarkRecord> = {}) =>
  aBookmark({ created_at: threeDaysAgo, book_title: 'Endodontics', cover_image_url: null, ...fields })

async function open(answer: BookmarkRecord[] | Error) {
  if (answer instanceof Error) api.getAllBookmarks.mockRejectedValue(answer)
  else api.getAllBookmarks.mockResolvedValue(answer)
  const { wrapper } = await mountScreen(BookmarksView, { path: '/bookmarks' })
  return wrapper
}

afterEach(() => {
  vi.useRealTimers()
  vi.clearAllMocks()
})

describe('bookmarks screen', () => {
  it('shows each bookmark with its page, days ago, and a link to the reader at that page', async () => {
    const wrapper = await open([bookmark()])
    const row = wrapper.get('[data-testid="bookmark-row"]')
    expect(row.text()).toContain('Endodontics')
    expect(row.text()).toContain('Page 12 · 3 days ago')
    expect(row.attributes('href')).toBe('/reader/12?page=12')
  })

  it('writes numbers with Persian digits in Persian', async () => {
    const wrapper = await open([bookmark({ book_title: '' })])
    setI18nLocale('fa')
    await flushPromises()
    expect(wrapper.get('[data-testid="bookmark-row"]').text()).toMatch(/۱۲.*۳/)
  })

  it('leads the empty state to the store, also after a failure', async () => {
    const wrapper = await open(new Error('offline'))
    expect(wrapper.find('[data-testid="bookmark-row"]').exists()).toBe(false)
    expect(wrapper.get('a[href="/books"]').text()).toBe('Browse store')
  })

  it('searches with the trimmed text once, 300 ms after the last keystroke', async () => {
    const wrapper = await open([])
    vi.useFakeTimers()
    const input = wrapper.get('input')
    for (const text of ['i', 'im', 'imp', 'impl ']) await input.setValue(text)
    await vi.advanceTimersByTimeAsync(299)
    expect(api.getAllBookmarks).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(api.getAllBookmarks).toHaveBeenCalledTimes(2)
    expect(api.getAllBookmarks).toHaveBeenLastCalledWith('impl')
  })
})
