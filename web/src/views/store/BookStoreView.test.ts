import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { RouterView } from 'vue-router'
import * as booksApi from '@/api/books'
import * as packagesApi from '@/api/packages'
import type { BookPage, BookRecord } from '@/api/types'
import BookCard from '@/components/store/BookCard.vue'
import { mountScreen, routesTo, type TestUser } from '@/testing/mount'
import { aBook, aCategory, aPackage } from '@/testing/records'
import BookStoreView from './BookStoreView.vue'

vi.mock('@/api/books', () => ({ listBooks: vi.fn(), getCategories: vi.fn(), getMyLibrary: vi.fn() }))
vi.mock('@/api/packages', () => ({ listPackages: vi.fn() }))

const listBooks = vi.mocked(booksApi.listBooks)
const listPackages = vi.mocked(packagesApi.listPackages)

const book = (id: string, fields: Partial<BookRecord> = {}) =>
  aBook({ id, created_at: '2024-01-01', ...fields })
const pack = (id: string) => aPackage({ id, book_count: 2, created_at: '2024-01-01' })

const openStore = (path: string, user: TestUser = null) =>
  mountScreen(RouterView, { path, routes: routesTo('/books', BookStoreView), user })

const cards = (wrapper: Awaited<ReturnType<typeof openStore>>['wrapper']) =>
  wrapper.findAll('[data-testid="book-card"]').map((card) => card.attributes('data-item'))

beforeEach(() => {
  vi.resetAllMocks()
  localStorage.clear()
  vi.mocked(booksApi.getCategories).mockResolvedValue([
    aCategory({ id: '2', name: 'Endodontics', sort_order: 1 }),
    aCategory({ id: '3', name: 'Surgery', sort_order: 2 }),
  ])
  vi.mocked(booksApi.getMyLibrary).mockResolvedValue({ books: [book('1')] })
  listBooks.mockResolvedValue({
    books: [book('1'), book('9', { featured: true })],
    total: 2,
    page: 1,
    limit: 100,
  })
  listPackages.mockResolvedValue({ packages: [pack('5')] })
})

afterEach(() => vi.useRealTimers())

describe('BookStoreView', () => {
  it('starts filtered by the route, searches after 300 ms and clears only the category from the query', async () => {
    const { wrapper, router } = await openStore('/books?category_id=2&ref=mail&search=endo')
    expect(listBooks).toHaveBeenLastCalledWith(1, 100, 'endo', '2')
    expect(listPackages).toHaveBeenLastCalledWith({ search: 'endo', categoryId: '2' })
    expect(wrapper.get('[data-category="2"]').attributes('aria-pressed')).toBe('true')
    expect(cards(wrapper)).toEqual(['book:9', 'book:1', 'package:5'])

    vi.useFakeTimers()
    await wrapper.get('input[type="search"]').setValue('root canal')
    vi.advanceTimersByTime(299)
    expect(listBooks).toHaveBeenCalledTimes(1)
    vi.advanceTimersByTime(1)
    await flushPromises()
    expect(listBooks).toHaveBeenLastCalledWith(1, 100, 'root canal', '2')
    vi.useRealTimers()

    await wrapper.get('[data-testid="category-rail"] button').trigger('click')
    await flushPromises()
    expect(router.currentRoute.value.query).toEqual({ ref: 'mail', search: 'endo' })
    expect(listBooks).toHaveBeenLastCalledWith(1, 100, 'root canal', null)
  })

  it('sorts by price and keeps the grid when packages fail', async () => {
    listBooks.mockResolvedValue({
      books: [book('1', { price: 5 }), book('2', { price: 1 })],
      total: 2,
      page: 1,
      limit: 100,
    })
    listPackages.mockRejectedValue(new Error('down'))
    const { wrapper } = await openStore('/books')
    expect(wrapper.get('[role="group"]').attributes('aria-label')).toBe('Sort by')
    await wrapper.get('[data-sort="price-asc"]').trigger('click')
    expect(cards(wrapper)).toEqual(['book:2', 'book:1'])
  })

  it('sends a guest to sign in and back to the store', async () => {
    const { wrapper, router } = await openStore('/books')
    await wrapper.get('[data-item="book:1"] [data-testid="card-action"]').trigger('click')
    await flushPromises()
    expect(router.currentRoute.value.fullPath).toBe('/login?redirect=/books')
  })

  it('marks owned books, adds to the basket and says so in the strip', async () => {
    const { wrapper } = await openStore('/books', 'customer')
    expect(wrapper.get('[data-item="book:1"] [data-testid="card-action"]').text()).toBe('Read')
    await wrapper.get('[data-item="package:5"] [data-testid="card-action"]').trigger('click')
    await flushPromises()
    expect(wrapper.get('[data-testid="store-message"]').text()).toBe('Added to basket')
    expect(wrapper.get('[data-item="package:5"] [data-testid="card-action"]').text()).toBe('In basket')
    expect(JSON.parse(localStorage.getItem('quillmere_cart_7') ?? '[]')).toHaveLength(1)
  })

  it.each([
    ['/books?category_id=3', 'No books in this category yet.', true],
    ['/books', 'Check back soon for new arrivals!', false],
  ])('says so when %s has nothing', async (path, hint, offersAll) => {
    listBooks.mockResolvedValue({ books: [], total: 0, page: 1, limit: 100 })
    listPackages.mockResolvedValue({ packages: [] })
    const { wrapper } = await openStore(path)
    const empty = wrapper.get('[data-testid="store-empty"]')
    expect(empty.text()).toContain('No books available yet')
    expect(empty.text()).toContain(hint)
    expect(empty.find('button').exists()).toBe(offersAll)
  })

  it.each([
    [
      'a message',
      Object.assign(new Error('down'), {
        response: { status: 503, data: { detail: 'Catalogue is resting' } },
      }),
      'Catalogue is resting',
    ],
    ['no connection', new Error('Network Error'), 'Failed to load books'],
  ])(
    'a first catalogue load failing with %s shows why with Retry, not "no books"; Retry loads it',
    async (_case, failure, text) => {
      listBooks.mockRejectedValueOnce(failure)
      const { wrapper } = await openStore('/books')
      expect(wrapper.find('[data-testid="store-empty"]').exists()).toBe(false)
      expect(wrapper.get('[data-testid="store-error"] [data-testid="load-failure-message"]').text()).toBe(
        text,
      )

      await wrapper.get('[data-testid="store-retry"]').trigger('click')
      await flushPromises()
      expect(wrapper.find('[data-testid="store-error"]').exists()).toBe(false)
      expect(cards(wrapper)).toEqual(['book:9', 'book:1', 'package:5'])
    },
  )

  it('offers no basket button for a book sold only in packages, and shows a refusal should one come', async () => {
    const only = book('3', { sale_mode: 'package_only' })
    listBooks.mockResolvedValue({ books: [only], total: 1, page: 1, limit: 100 })
    const { wrapper } = await openStore('/books', 'customer')
    const action = wrapper.get('[data-item="book:3"] [data-testid="card-action"]')
    expect([action.element.tagName, action.attributes('href'), action.text()]).toEqual([
      'A',
      '/books/3',
      'Sold in packages',
    ])
    wrapper.findComponent(BookCard).vm.$emit('add-to-cart', only, 'book')
    await flushPromises()
    expect(wrapper.get('[data-testid="store-message"]').text()).toBe(
      'This book is only available inside a package',
    )
    expect(localStorage.getItem('quillmere_cart_7')).toBeNull()
  })

  describe('the kept screen of the last visit', () => {
    /** Visit the store once, so its screen is kept; the next catalogue answer waits for `answer`. */
    async function visitedBefore() {
      ;(await openStore('/books')).wrapper.unmount()
      let answer: (page: BookPage) => void = () => {}
      listBooks.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)))
      listPackages.mockResolvedValue({ packages: [pack('6')] })
      return (page: BookPage) => answer(page)
    }

    it('is drawn at once on the next start, and the fresh answers take its place in the same grid', async () => {
      const answer = await visitedBefore()
      const { wrapper } = await openStore('/books')
      expect(wrapper.find('[data-testid="store-loading"]').exists()).toBe(false)
      expect(cards(wrapper)).toEqual(['book:9', 'book:1', 'package:5'])
      const keptCard = wrapper.get('[data-item="book:1"]').element

      answer({ books: [book('1'), book('2', { featured: true })], total: 2, page: 1, limit: 100 })
      await flushPromises()
      expect(cards(wrapper)).toEqual(['book:2', 'book:1', 'package:6'])
      expect(wrapper.get('[data-item="book:1"]').element).toBe(keptCard)
    })

    it('is not drawn for a search, which waits for its own answer', async () => {
      await visitedBefore()
      const { wrapper } = await openStore('/books?search=endo')
      expect(wrapper.find('[data-testid="store-loading"]').exists()).toBe(true)
      expect(cards(wrapper)).toEqual([])
    })
  })
})
