import { afterEach, describe, expect, it, vi } from 'vitest'
import * as booksApi from '@/api/books'
import * as packagesApi from '@/api/packages'
import { mountScreen } from '@/testing/mount'
import { aBook, aPackage } from '@/testing/records'
import MyLibraryView from './MyLibraryView.vue'

vi.mock('@/api/books', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/books')>()),
  getMyLibrary: vi.fn(),
}))
vi.mock('@/api/packages', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/packages')>()),
  listPackages: vi.fn(),
}))
const books = vi.mocked(booksApi)
const packages = vi.mocked(packagesApi)

const book = (id: number) => aBook({ id, price: 10, page_count: 20 })
const bundle = aPackage({
  id: 5,
  title: 'Bundle',
  price: 30,
  book_count: 3,
  book_ids: [1, 2, 3],
  owned: true,
})

async function open() {
  const { wrapper } = await mountScreen(MyLibraryView, { path: '/library' })
  return wrapper
}

afterEach(() => {
  vi.useRealTimers()
  vi.clearAllMocks()
})

describe('library screen', () => {
  it('lists the owned package first and only the books outside it', async () => {
    books.getMyLibrary.mockResolvedValue({ books: [book(1), book(2), book(3), book(4)] })
    packages.listPackages.mockResolvedValue({ packages: [bundle, { ...bundle, id: 6, owned: false }] })
    const wrapper = await open()
    const cards = wrapper.findAll('[data-testid="book-card"]')
    expect(cards.map((card) => card.attributes('data-item'))).toEqual(['package:5', 'book:4'])
  })

  it('counts a failed package request as no packages', async () => {
    books.getMyLibrary.mockResolvedValue({ books: [book(1)] })
    packages.listPackages.mockRejectedValue(new Error('offline'))
    const wrapper = await open()
    expect(wrapper.findAll('[data-testid="book-card"]').map((card) => card.attributes('data-item'))).toEqual([
      'book:1',
    ])
  })

  it('shows the empty shelf with a way to the store', async () => {
    books.getMyLibrary.mockResolvedValue({ books: [] })
    packages.listPackages.mockResolvedValue({ packages: [] })
    const wrapper = await open()
    expect(wrapper.text()).toContain("You haven't purchased any books yet.")
    expect(wrapper.get('a[href="/books"]').text()).toBe('Browse store')
  })

  it('sends one library and one package request with the text as typed, 300 ms after the last key', async () => {
    books.getMyLibrary.mockResolvedValue({ books: [] })
    packages.listPackages.mockResolvedValue({ packages: [] })
    const wrapper = await open()
    vi.useFakeTimers()
    const input = wrapper.get('input')
    for (const text of ['e', 'en', 'end', 'endo ']) await input.setValue(text)
    await vi.advanceTimersByTimeAsync(299)
    expect(books.getMyLibrary).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(books.getMyLibrary).toHaveBeenCalledTimes(2)
    expect(books.getMyLibrary).toHaveBeenLastCalledWith('endo ')
    expect(packages.listPackages).toHaveBeenCalledTimes(2)
    expect(packages.listPackages).toHaveBeenLastCalledWith({ search: 'endo ' })
  })
})
