import { describe, expect, it } from 'vitest'
import { fakeHttp, fakeService } from '@/api/testing'
import type { BookRecord } from '@/api/types'
import { aBook } from '@/testing/records'
import { freshStoresForEachTest } from '@/testing/session'
import { useAdminBooksStore } from './adminBooks'

const book = (id: string, fields: Partial<BookRecord> = {}) => aBook({ id, ...fields })
const page = (...books: BookRecord[]) => ({ data: { books, total: books.length } })

freshStoresForEachTest()

describe('list loading', () => {
  it("takes the listed books and the service's total, sending the search only when it is set", async () => {
    const http = fakeHttp(() => ({ data: { books: [book('1')], total: 40 } }))
    const books = useAdminBooksStore()
    await books.fetchBooks('')
    await books.fetchBooks('anatomy')
    expect(http.mock.calls.map(([config]) => config.params)).toEqual([{}, { search: 'anatomy' }])
    expect(books.books).toEqual([book('1')])
    expect(books.bookCount).toBe(40)
  })

  it.each([
    ['a bare list, counted by its length', [book('1'), book('2')], ['1', '2'], 2],
    ['an object without a total', { books: [book('3')] }, ['3'], 0],
    ['an object without books', { total: 5 }, [], 5],
  ])('reads %s', async (_case, data, ids, total) => {
    fakeHttp(() => ({ data }))
    const books = useAdminBooksStore()
    await books.fetchBooks()
    expect(books.books.map((entry) => entry.id)).toEqual(ids)
    expect(books.bookCount).toBe(total)
  })

  it('takes only the newest search: a failure of an earlier one arriving late changes nothing', async () => {
    let failFirst: (value: { status: number; data: unknown }) => void = () => {}
    fakeService({
      'GET /admin/books': ({ params }) =>
        (params as { search?: string }).search === 'ana'
          ? new Promise((resolve) => (failFirst = resolve))
          : page(book('7')),
    })
    const books = useAdminBooksStore()
    const first = books.fetchBooks('ana')
    await books.fetchBooks('anatomy')
    failFirst({ status: 500, data: { detail: 'Too slow' } })
    await first
    expect([books.books.map((entry) => entry.id), books.error, books.listError]).toEqual([['7'], null, null])
  })

  it('keeps the list on failure and shows the detail text, else the fallback', async () => {
    const books = useAdminBooksStore()
    fakeHttp(() => page(book('1')))
    await books.fetchBooks()
    fakeHttp(() => ({ status: 500, data: { detail: 'Database is busy' } }))
    await books.fetchBooks('x')
    expect(books.error).toBe('Database is busy')
    expect(books.books).toEqual([book('1')])
    expect(books.loading).toBe(false)
    fakeHttp(() => ({ networkError: true }))
    await books.fetchBooks()
    expect(books.error).toBe('Failed to load books')
    expect(console.error).toHaveBeenCalledWith('[Admin] fetchBooks error:', expect.anything())
  })
})

describe('book changes', () => {
  async function storeWith(...listed: BookRecord[]) {
    fakeHttp(() => page(...listed))
    const books = useAdminBooksStore()
    await books.fetchBooks()
    return books
  }

  it('puts a created book first; a failed create changes nothing', async () => {
    const books = await storeWith(book('1'))
    fakeHttp(() => ({ data: book('2') }))
    expect(await books.createBook({ title: 'Book 2' } as never)).toEqual(book('2'))
    expect(books.books.map((entry) => entry.id)).toEqual(['2', '1'])
    expect(books.bookCount).toBe(2)
    fakeHttp(() => ({ status: 422, data: { detail: [{ msg: 'bad' }] } }))
    expect(await books.createBook({ title: '' } as never)).toBeNull()
    expect(books.error).toBe('Failed to create book')
    expect(books.bookCount).toBe(2)
  })

  it('overlays an update on the cached entry and removes a deleted book', async () => {
    const books = await storeWith(book('1', { price: 5, published: true }), book('2'))
    fakeHttp(() => ({ data: { id: '1', published: false } }))
    await books.updateBook('1', { published: false })
    expect(books.books[0]).toEqual(book('1', { price: 5, published: false }))
    fakeHttp(() => ({ data: { ok: true } }))
    expect(await books.deleteBook('2')).toBe(true)
    expect(books.books.map((entry) => entry.id)).toEqual(['1'])
    expect(books.bookCount).toBe(1)
  })
})
