import { beforeEach, describe, expect, it, vi } from 'vitest'
import * as booksApi from '@/api/books'
import { setI18nLocale } from '@/plugins/i18n'
import { aBook } from '@/testing/records'
import { freshPinia } from '@/testing/session'
import { useBooksStore } from './books'

vi.mock('@/api/books', () => ({ listBooks: vi.fn(), getMyLibrary: vi.fn(), purchaseBook: vi.fn() }))

const listBooks = vi.mocked(booksApi.listBooks)
const getMyLibrary = vi.mocked(booksApi.getMyLibrary)
const purchaseBook = vi.mocked(booksApi.purchaseBook)

const book = (id: string) => aBook({ id })
const failure = (status: number, data: unknown) =>
  Object.assign(new Error('failed'), { response: { status, data } })

beforeEach(() => {
  freshPinia()
  setI18nLocale('en')
  vi.resetAllMocks()
})

describe('books store', () => {
  it('loads a catalog page, and keeps it with the fallback message when the next load fails', async () => {
    const books = useBooksStore()
    listBooks.mockResolvedValueOnce({ books: [book('1'), book('2')], total: 150, page: 1, limit: 100 })
    await books.fetchCatalog(1, 100, 'endo', '4')
    expect(listBooks).toHaveBeenCalledWith(1, 100, 'endo', '4')
    expect([books.catalog.length, books.total, books.loading]).toEqual([2, 150, false])

    listBooks.mockRejectedValueOnce(failure(500, {}))
    await books.fetchCatalog()
    expect([books.catalog.length, books.error, books.loading]).toEqual([2, 'Failed to load books', false])
  })

  it('keeps only the newest catalog answer when an older one arrives late', async () => {
    const books = useBooksStore()
    let answerOld: (value: Awaited<ReturnType<typeof booksApi.listBooks>>) => void = () => {}
    listBooks.mockReturnValueOnce(new Promise((resolve) => (answerOld = resolve)))
    listBooks.mockResolvedValueOnce({ books: [book('new')], total: 1, page: 1, limit: 20 })
    const old = books.fetchCatalog(1, 20, 'a')
    await books.fetchCatalog(1, 20, 'ab')
    answerOld({ books: [book('old')], total: 1, page: 1, limit: 20 })
    await old
    expect(books.catalog.map((entry) => entry.id)).toEqual(['new'])
  })

  it('marks books owned by the library, comparing ids as text', async () => {
    const books = useBooksStore()
    getMyLibrary.mockResolvedValueOnce({ books: [book('12')] })
    await books.fetchLibrary()
    expect([books.ownsBook('12'), books.ownsBook(12), books.ownsBook('1'), books.ownsBook(null)]).toEqual([
      true,
      true,
      false,
      false,
    ])

    getMyLibrary.mockRejectedValueOnce(failure(503, { detail: 'Down for maintenance' }))
    await books.fetchLibrary()
    expect([books.myLibrary.length, books.error]).toEqual([1, 'Down for maintenance'])
  })

  it.each([
    ['the service detail', { detail: 'Insufficient wallet balance' }, 'Insufficient wallet balance'],
    ['the fallback', {}, 'Purchase failed'],
  ])('purchase reloads the library on success and reports %s on failure', async (_case, data, message) => {
    const books = useBooksStore()
    purchaseBook.mockResolvedValueOnce({ success: true, amount: 0, balance: 0 })
    getMyLibrary.mockResolvedValueOnce({ books: [book('3')] })
    expect(await books.purchase('3')).toBe(true)
    expect(books.ownsBook('3')).toBe(true)

    purchaseBook.mockRejectedValueOnce(failure(402, data))
    expect(await books.purchase('4')).toBe(false)
    expect(books.error).toBe(message)
    expect(getMyLibrary).toHaveBeenCalledTimes(1)
  })
})
