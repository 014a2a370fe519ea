import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as bookTextApi from '@/api/bookText'
import * as booksApi from '@/api/books'
import * as readerApi from '@/api/reader'
import type { BookRecord } from '@/api/types'
import { mountScreen } from '@/testing/mount'
import { aBook, aReadingProgress } from '@/testing/records'
import ReaderView from './ReaderView.vue'

vi.mock('@/api/books', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/books')>()),
  getBook: vi.fn(),
  getMyLibrary: vi.fn(),
}))
vi.mock('@/api/reader', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/reader')>()),
  getProgress: vi.fn(),
  saveProgress: vi.fn(async () => ({})),
  fetchImage: vi.fn(),
  // The reader's bookmarks and annotations load at opening; these cases need none.
  getBookmarks: vi.fn(async () => []),
  getHighlights: vi.fn(async () => []),
}))

vi.mock('@/api/bookText', () => ({
  searchBook: vi.fn(),
  getOutline: vi.fn(async () => ({ chapters: [] })),
}))

const books = vi.mocked(booksApi)
const bookText = vi.mocked(bookTextApi)
const reader = vi.mocked(readerApi)

const book = (fields: Partial<BookRecord> = {}) =>
  aBook({ id: 12, page_count: 120, preview_pages: 5, owned: true, ...fields })

const made: string[] = []
const revoked: string[] = []

beforeEach(() => {
  made.length = 0
  revoked.length = 0
  URL.revokeObjectURL = (url: string) => void revoked.push(url)
  URL.createObjectURL = () => {
    const url = `blob:page-${made.length + 1}`
    made.push(url)
    return url
  }
  reader.fetchImage.mockResolvedValue({ ok: true, bytes: new Blob(['jpeg']) })
  reader.getProgress.mockResolvedValue(aReadingProgress({ page_number: 33 }))
  books.getMyLibrary.mockResolvedValue({ books: [] })
})
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
  vi.clearAllMocks()
})

function openReader(path: string, options: { admin?: boolean } = {}) {
  return mountScreen(ReaderView, {
    path,
    route: '/reader/:id',
    user: options.admin ? 'admin' : 'customer',
    attachTo: document.body,
  })
}

const indicator = (wrapper: Awaited<ReturnType<typeof openReader>>['wrapper']) =>
  wrapper.get('[data-testid="reader-indicator"]').text()

describe('ReaderView opening', () => {
  it.each([
    ['/reader/12?page=0', 'Page 1 of 120', false],
    ['/reader/12?page=abc', 'Page 1 of 120', false],
    ['/reader/12?page=999', 'Page 120 of 120', false],
    ['/reader/12?page=12abc', 'Page 12 of 120', false],
    ['/reader/12', 'Page 33 of 120', true],
  ])('%s opens at "%s" (saved position asked: %s)', async (path, text, asked) => {
    books.getBook.mockResolvedValue(book())
    const { wrapper } = await openReader(path)
    expect(indicator(wrapper)).toBe(text)
    expect(reader.getProgress).toHaveBeenCalledTimes(asked ? 1 : 0)
    wrapper.unmount()
  })

  it('page requests carry the token storage holds at request time', async () => {
    books.getBook.mockResolvedValue(book())
    const sent: [string, string | null][] = []
    reader.fetchImage.mockImplementation(async (url, session) => {
      sent.push([url, session.accessToken()])
      return { ok: true, bytes: new Blob(['jpeg']) }
    })
    const { wrapper } = await openReader('/reader/12?page=3')
    const opening = localStorage.getItem('access_token')
    expect(opening).toBeTruthy()
    expect(sent).toContainEqual([expect.stringMatching(/\/api\/books\/12\/pages\/3$/), opening])
    localStorage.setItem('access_token', 'token-2')
    wrapper.get('[data-testid="reader-next"]').trigger('click')
    await flushPromises()
    expect(sent.at(-1)).toEqual([expect.stringMatching(/\/pages\/\d+(\/thumb)?$/), 'token-2'])
    wrapper.unmount()
  })

  it.each([
    ['the saved position', '/reader/12'],
    ['a page in the address', '/reader/12?page=7'],
  ])('opening at %s saves no position; the first page change does', async (_case, path) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    books.getBook.mockResolvedValue(book())
    const { wrapper } = await openReader(path)
    await vi.advanceTimersByTimeAsync(1000)
    expect(reader.saveProgress).not.toHaveBeenCalled()

    const opened = Number(/Page (\d+)/.exec(indicator(wrapper))![1])
    await wrapper.get('[data-testid="reader-next"]').trigger('click')
    await flushPromises()
    await vi.advanceTimersByTimeAsync(400)
    expect(reader.saveProgress).toHaveBeenCalledExactlyOnceWith('12', opened + 1)
    vi.useRealTimers()
    wrapper.unmount()
  })

  it('a non-owner reads the preview, with its banner and total', async () => {
    books.getBook.mockResolvedValue(book({ owned: false, page_count: 40 }))
    const { wrapper } = await openReader('/reader/12?page=9')
    expect(indicator(wrapper)).toBe('Page 5 of 5')
    expect(wrapper.get('[data-testid="reader-preview-banner"]').text()).toContain(
      'Previewing the first 5 pages',
    )
    expect(wrapper.get('[data-testid="reader-next"]').attributes('disabled')).toBeDefined()
    wrapper.unmount()
  })

  it.each([
    ['in the library', async () => ({ books: [book({ id: 12 })] }), 'Page 9 of 40'],
    ['library lookup failing', async () => Promise.reject(new Error('offline')), 'Page 5 of 5'],
  ])('a book not marked owned, %s', async (_case, library, text) => {
    books.getBook.mockResolvedValue(book({ owned: undefined, page_count: 40 }))
    books.getMyLibrary.mockImplementation(library)
    const { wrapper } = await openReader('/reader/12?page=9')
    expect(indicator(wrapper)).toBe(text)
    wrapper.unmount()
  })

  it('an administrator reads every page of an unpublished book', async () => {
    books.getBook.mockResolvedValue(
      book({ owned: false, published: false, page_count: 20, preview_pages: 0 }),
    )
    const { wrapper } = await openReader('/reader/12?page=20', { admin: true })
    expect(indicator(wrapper)).toBe('Page 20 of 20')
    expect(wrapper.find('[data-testid="reader-preview-banner"]').exists()).toBe(false)
    wrapper.unmount()
  })

  it('a book without preview asks for the purchase and fetches no page', async () => {
    books.getBook.mockResolvedValue(book({ owned: false, preview_pages: 0 }))
    const { wrapper } = await openReader('/reader/12')
    const error = wrapper.get('[data-testid="reader-error"]')
    expect(error.text()).toContain('Purchase this book to continue reading.')
    expect(error.get('a').attributes('href')).toBe('/books/12')
    expect(reader.fetchImage).not.toHaveBeenCalled()
    wrapper.unmount()
  })

  it('a first page that cannot be fetched shows the error, and Retry completes the opening', async () => {
    books.getBook.mockResolvedValue(book())
    reader.fetchImage.mockResolvedValue({ ok: false, status: 500 })
    const { wrapper } = await openReader('/reader/12?page=4')
    expect(wrapper.get('[data-testid="reader-error"]').text()).toContain('Failed to load book')

    reader.fetchImage.mockResolvedValue({ ok: true, bytes: new Blob(['jpeg']) })
    await wrapper.get('[data-testid="reader-error"] button').trigger('click')
    await flushPromises()
    expect(wrapper.find('[data-testid="reader-error"]').exists()).toBe(false)
    expect(wrapper.get('[data-testid="reader-page"] img').attributes('src')).toMatch(/^blob:/)
    expect(indicator(wrapper)).toBe('Page 4 of 120')
    wrapper.unmount()
  })

  it('Retry after a failed book request opens the book', async () => {
    books.getBook.mockRejectedValueOnce(new Error('offline')).mockResolvedValue(book())
    const { wrapper } = await openReader('/reader/12?page=2')
    expect(wrapper.get('[data-testid="reader-error"]').text()).toContain('Failed to load book')
    await wrapper.get('[data-testid="reader-error"] button').trigger('click')
    await flushPromises()
    expect(wrapper.get('[data-testid="reader-page"] img').attributes('src')).toMatch(/^blob:/)
    expect(indicator(wrapper)).toBe('Page 2 of 120')
    wrapper.unmount()
  })

  it('leaving revokes every object URL and removes the reader classes', async () => {
    books.getBook.mockResolvedValue(book())
    const { wrapper } = await openReader('/reader/12?page=2')
    expect(document.documentElement.classList.contains('reader-open')).toBe(true)
    expect(made.length).toBeGreaterThan(1)
    wrapper.unmount()
    expect([...revoked].sort()).toEqual([...made].sort())
    expect(document.documentElement.classList.contains('reader-open')).toBe(false)
    expect(document.body.classList.contains('reader-open')).toBe(false)
  })
})

describe('ReaderView panels', () => {
  /** The window width the layout's media queries see. */
  function windowWidth(width: number) {
    vi.spyOn(window, 'matchMedia').mockImplementation((query: string) => {
      const max = /max-width:\s*([\d.]+)px/.exec(query)
      const min = /min-width:\s*([\d.]+)px/.exec(query)
      const matches = (!max || width <= Number(max[1])) && (!min || width >= Number(min[1]))
      return Object.assign(new EventTarget(), { media: query, matches }) as MediaQueryList
    })
  }
  afterEach(() => vi.restoreAllMocks())

  const testId = (id: string) => document.querySelector<HTMLElement>(`[data-testid="${id}"]`)

  it.each([
    [400, 'dialog', true],
    [1024, 'complementary', false],
  ])(
    'at %i px the contents panel is a %s region (over a backdrop: %s) and Escape closes it',
    async (width, role, covers) => {
      windowWidth(width)
      books.getBook.mockResolvedValue(book())
      const { wrapper } = await openReader('/reader/12?page=2')
      testId('reader-contents-toggle')!.click()
      await flushPromises()
      expect(testId('reader-contents')?.getAttribute('role')).toBe(role)
      expect(!!testId('reader-contents-backdrop')).toBe(covers)
      // Only the covering sheet takes the focus.
      await vi.waitFor(() => expect(testId('reader-contents')!.contains(document.activeElement)).toBe(covers))

      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
      await flushPromises()
      expect(testId('reader-contents')).toBeNull()
      wrapper.unmount()
    },
  )

  it('the tools panel keeps the focus, and Escape leaves annotate mode and gives it back to the toggle', async () => {
    books.getBook.mockResolvedValue(book())
    const { wrapper } = await openReader('/reader/12?page=2')
    const toggle = testId('reader-tools-toggle')!
    toggle.focus()
    toggle.click()
    await flushPromises()
    const panel = testId('tools-panel')!
    expect(panel.getAttribute('role')).toBe('dialog')
    await vi.waitFor(() => expect(panel.contains(document.activeElement)).toBe(true))
    panel.querySelector<HTMLElement>('[data-tool="pen"]')!.click()
    await flushPromises()
    expect(toggle.getAttribute('aria-pressed')).toBe('true')

    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await flushPromises()
    expect(testId('tools-panel')).toBeNull()
    expect(testId('reader-tools-toggle')!.getAttribute('aria-pressed')).toBe('false')
    await vi.waitFor(() => expect(document.activeElement).toBe(testId('reader-tools-toggle')))
    wrapper.unmount()
  })
})

describe('ReaderView search and chapters', () => {
  const testId = (id: string) => document.querySelector<HTMLElement>(`[data-testid="${id}"]`)
  const all = (id: string) => [...document.querySelectorAll<HTMLElement>(`[data-testid="${id}"]`)]
  const hit = (page: number, before: string, match: string) => ({
    page_number: page,
    snippet: [
      { text: before, match: false },
      { text: match, match: true },
    ],
    boxes: [{ x: 0.1, y: 0.25, w: 0.2, h: 0.05 }],
  })

  async function typeAndPress(text: string, key: string, shiftKey = false) {
    const field = testId('reader-search-input') as HTMLInputElement
    field.value = text
    field.dispatchEvent(new Event('input'))
    field.dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, bubbles: true, cancelable: true }))
    await flushPromises()
  }

  it('Ctrl+F opens the search, Enter steps to the pages found with their boxes, Escape clears them', async () => {
    books.getBook.mockResolvedValue(book())
    bookText.searchBook.mockResolvedValue({
      query: 'pulp',
      total: 2,
      hits: [hit(4, '<b>the</b> ', 'pulp'), hit(9, 'دندان ', 'pulp')],
    })
    const { wrapper } = await openReader('/reader/12?page=2')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'f', ctrlKey: true, cancelable: true }))
    await flushPromises()
    expect(testId('reader-search')?.getAttribute('role')).toBe('search')
    await vi.waitFor(() => expect(document.activeElement).toBe(testId('reader-search-input')))

    await typeAndPress(' pulp ', 'Enter')
    expect(bookText.searchBook).toHaveBeenCalledWith('12', 'pulp', expect.any(Number))
    expect(testId('reader-search-status')!.textContent).toBe('2 pages')
    const snippets = all('reader-search-snippet')
    // Snippet text stays text, and only the matching part is marked.
    expect(snippets[0]!.textContent).toBe('<b>the</b> pulp')
    expect(snippets[0]!.querySelector('b')).toBeNull()
    expect([...snippets[0]!.querySelectorAll('mark')].map((mark) => mark.textContent)).toEqual(['pulp'])
    expect(snippets[1]!.getAttribute('dir')).toBe('auto')
    await vi.waitFor(() => expect(testId('reader-page')?.dataset.page).toBe('4'))
    const box = testId('reader-search-box')!
    expect([box.style.left, box.style.top, box.style.width, box.style.height]).toEqual([
      '10%',
      '25%',
      '20%',
      '5%',
    ])

    await typeAndPress(' pulp ', 'Enter', true)
    await vi.waitFor(() => expect(testId('reader-page')?.dataset.page).toBe('9'))
    expect(all('reader-search-hit')[1]!.getAttribute('aria-current')).toBe('true')

    await typeAndPress(' pulp ', 'Escape')
    expect(testId('reader-search')).toBeNull()
    expect(testId('reader-search-box')).toBeNull()
    wrapper.unmount()
  })

  it('a failed search says so instead of finding nothing', async () => {
    books.getBook.mockResolvedValue(book())
    bookText.searchBook.mockRejectedValue(new Error('offline'))
    const { wrapper } = await openReader('/reader/12?page=2')
    testId('reader-search-toggle')!.click()
    await flushPromises()
    await typeAndPress('pulp', 'Enter')
    expect(testId('reader-search-status')!.textContent).toBe('Search failed. Try again.')
    expect(all('reader-search-hit')).toEqual([])
    wrapper.unmount()
  })

  it('lists the chapters by level with the current one marked, and a chapter goes to its page', async () => {
    books.getBook.mockResolvedValue(book())
    const { wrapper: bare } = await openReader('/reader/12?page=6')
    testId('reader-contents-toggle')!.click()
    await flushPromises()
    expect(document.querySelector('[data-tab="chapters"]')).toBeNull()
    bare.unmount()

    bookText.getOutline.mockResolvedValue({
      chapters: [
        { title: 'Enamel', page_number: 2, level: 0 },
        { title: 'Dentine', page_number: 5, level: 0 },
        { title: 'Tubules', page_number: 7, level: 1 },
      ],
    })
    const { wrapper } = await openReader('/reader/12?page=6')
    testId('reader-contents-toggle')!.click()
    await flushPromises()
    document.querySelector<HTMLElement>('[data-tab="chapters"]')!.click()
    await flushPromises()
    const rows = all('reader-chapter')
    expect(rows.map((row) => [row.textContent, row.getAttribute('aria-current')])).toEqual([
      ['Enamel2', null],
      ['Dentine5', 'location'],
      ['Tubules7', null],
    ])
    expect(rows.map((row) => row.closest('li')!.getAttribute('aria-level'))).toEqual(['1', '1', '2'])
    rows[2]!.click()
    await vi.waitFor(() => expect(testId('reader-page')?.dataset.page).toBe('7'))
    expect(all('reader-chapter')[2]!.getAttribute('aria-current')).toBe('location')
    wrapper.unmount()
  })
})
