import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import type { BookSearchAnswer, SearchHit } from '@/api/types'
import { HIT_LIMIT, PENDING_RETRY_MS, SEARCH_DELAY_MS, useBookOutline, useBookSearch } from './useBookSearch'

const hit = (page: number, x = 0.1): SearchHit => ({
  page_number: page,
  snippet: [{ text: 'enamel', match: true }],
  boxes: [{ x, y: 0.2, w: 0.1, h: 0.03 }],
})
const answer = (query: string, hits: SearchHit[], pending?: boolean): BookSearchAnswer => ({
  query,
  total: hits.length,
  hits,
  ...(pending ? { pending } : {}),
})

/** A promise with its settling functions, to answer requests out of order. */
function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (error: unknown) => void
  const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)))
  return { promise, resolve, reject }
}

function setup() {
  const scope = effectScope()
  const currentPage = ref(1)
  const goToPage = vi.fn((page: number) => (currentPage.value = page))
  const searchBook = vi.fn<(bookId: string, q: string, limit?: number) => Promise<BookSearchAnswer>>()
  const search = scope.run(() => useBookSearch('7', { currentPage, goToPage }, { searchBook }))!
  return { scope, currentPage, goToPage, searchBook, search }
}

async function type(search: ReturnType<typeof setup>['search'], text: string) {
  search.text.value = text
  await nextTick()
}

const settle = () => vi.advanceTimersByTimeAsync(0)

describe('finding words in the book', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it('asks once typing rests, trimmed, and applies only the newest answer', async () => {
    const { search, searchBook } = setup()
    const first = deferred<BookSearchAnswer>()
    const second = deferred<BookSearchAnswer>()
    searchBook.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise)
    await type(search, 'e')
    await type(search, ' enamel ')
    expect(search.status.value).toBe('searching')
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    expect(searchBook.mock.calls).toEqual([['7', 'enamel', HIT_LIMIT]])
    await type(search, 'dentine')
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    second.resolve(answer('dentine', [hit(3)]))
    await settle()
    first.resolve(answer('enamel', [hit(1), hit(2)]))
    await settle()
    expect(search.answer.value?.query).toBe('dentine')
    expect(search.hits.value.map((found) => found.page_number)).toEqual([3])
    expect(search.status.value).toBe('found')
  })

  it('shows a failure as a failure, never as no results, and clears it with the next answer', async () => {
    const { search, searchBook } = setup()
    searchBook.mockRejectedValueOnce(new Error('offline')).mockResolvedValueOnce(answer('pulp', []))
    await type(search, 'enamel')
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    expect(search.status.value).toBe('failed')
    expect(search.hits.value).toEqual([])
    await type(search, 'pulp')
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    expect(search.status.value).toBe('empty')
  })

  it('says the text is still being prepared and asks again until it is ready', async () => {
    const { search, searchBook } = setup()
    searchBook
      .mockResolvedValueOnce(answer('enamel', [], true))
      .mockResolvedValueOnce(answer('enamel', [hit(4)]))
    await type(search, 'enamel')
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    expect(search.status.value).toBe('pending')
    await vi.advanceTimersByTimeAsync(PENDING_RETRY_MS)
    expect(searchBook).toHaveBeenCalledTimes(2)
    expect(search.status.value).toBe('found')
    await vi.advanceTimersByTimeAsync(PENDING_RETRY_MS * 3)
    expect(searchBook).toHaveBeenCalledTimes(2)
  })

  it('steps through hits with wrap, going to each page and showing its boxes until closed', async () => {
    const { search, searchBook, goToPage, currentPage } = setup()
    search.open()
    searchBook.mockResolvedValueOnce(answer('enamel', [hit(2, 0.1), hit(5, 0.4)]))
    await type(search, 'enamel')
    // Enter before the pause ends asks at once and lands on the first hit.
    search.step(1)
    await settle()
    expect(searchBook).toHaveBeenCalledTimes(1)
    expect(goToPage).toHaveBeenLastCalledWith(2)
    expect(search.pageBoxes.value).toEqual([hit(2, 0.1).boxes[0]])
    search.step(1)
    expect([currentPage.value, search.activeIndex.value]).toEqual([5, 1])
    search.step(1)
    expect([currentPage.value, search.activeIndex.value]).toEqual([2, 0])
    search.step(-1)
    expect(currentPage.value).toBe(5)
    currentPage.value = 3
    expect(search.pageBoxes.value).toEqual([])
    currentPage.value = 5
    expect(search.pageBoxes.value).toHaveLength(1)
    expect(search.close()).toBe(true)
    expect([search.text.value, search.hits.value, search.pageBoxes.value]).toEqual(['', [], []])
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    expect(searchBook).toHaveBeenCalledTimes(1)
    expect(search.close()).toBe(false)
  })

  it('drops an answer that arrives after the search closed', async () => {
    const { search, searchBook } = setup()
    const late = deferred<BookSearchAnswer>()
    searchBook.mockReturnValueOnce(late.promise)
    search.open()
    await type(search, 'enamel')
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS)
    search.close()
    late.resolve(answer('enamel', [hit(2)]))
    await settle()
    expect([search.answer.value, search.status.value]).toEqual([null, 'idle'])
  })
})

describe('the book outline', () => {
  it('marks the chapter holding the current page, and lists none when the outline fails', async () => {
    const currentPage = ref(6)
    const chapters = [
      { title: 'Enamel', page_number: 2, level: 0 },
      { title: 'Dentine', page_number: 5, level: 0 },
      { title: 'Tubules', page_number: 7, level: 1 },
    ]
    const outline = effectScope().run(() =>
      useBookOutline('7', currentPage, { getOutline: async () => ({ chapters }) }),
    )!
    await outline.load()
    expect(outline.currentIndex.value).toBe(1)
    currentPage.value = 7
    expect(outline.currentIndex.value).toBe(2)

    const failing = effectScope().run(() =>
      useBookOutline('7', currentPage, { getOutline: () => Promise.reject(new Error('offline')) }),
    )!
    await failing.load()
    expect(failing.chapters.value).toEqual([])
  })
})
