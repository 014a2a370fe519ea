import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { CanceledError, type AxiosProgressEvent, type InternalAxiosRequestConfig } from 'axios'
import { createPinia, setActivePinia } from 'pinia'
import { fakeHttp, type FakeAnswer } from '@/api/testing'
import { setI18nLocale } from '@/plugins/i18n'
import { useAdminStore } from './admin'
import { connectApiClient } from './session'

const book = (id: string, more: object = {}) => ({ id, title: `Book ${id}`, ...more })
const file = (name: string) => new File(['%PDF-1.4'], name, { type: 'application/pdf' })

/** Sends progress events, as the browser does while the body goes out. */
function sendProgress(config: InternalAxiosRequestConfig, events: Array<Partial<AxiosProgressEvent>>) {
  for (const event of events) config.onUploadProgress?.(event as AxiosProgressEvent)
}

beforeEach(() => {
  localStorage.clear()
  setI18nLocale('en')
  const pinia = createPinia()
  setActivePinia(pinia)
  connectApiClient(pinia)
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

afterEach(() => {
  vi.restoreAllMocks()
})

describe('list loading', () => {
  it.each([
    ['a bare list counts itself', [book('1'), book('2')], 2, 2],
    ['an object with books and total', { books: [book('1')], total: 40 }, 1, 40],
    ['an object without total', { books: [book('1')] }, 1, 0],
    ['an object without books', { total: 3 }, 0, 3],
  ])('%s', async (_case, data, listed, total) => {
    fakeHttp(() => ({ data }))
    const admin = useAdminStore()
    await admin.fetchBooks()
    expect(admin.books).toHaveLength(listed)
    expect(admin.bookCount).toBe(total)
  })

  it('sends the search only when it is set, and reads users the same way', async () => {
    const http = fakeHttp((config) => ({
      data: config.url === '/admin/users' ? { users: [{ id: 'u', is_blocked: false }], total: 9 } : [],
    }))
    const admin = useAdminStore()
    await admin.fetchBooks('')
    await admin.fetchBooks('anatomy')
    await admin.fetchUsers()
    expect(http.mock.calls.map(([config]) => config.params)).toEqual([{}, { search: 'anatomy' }, {}])
    expect(admin.userCount).toBe(9)
    expect(admin.activeUsers).toHaveLength(1)
  })

  it('keeps the list on failure and shows the detail text, else the fallback', async () => {
    const admin = useAdminStore()
    fakeHttp(() => ({ data: [book('1')] }))
    await admin.fetchBooks()
    fakeHttp(() => ({ status: 500, data: { detail: 'Database is busy' } }))
    await admin.fetchBooks('x')
    expect(admin.error).toBe('Database is busy')
    expect(admin.books).toEqual([book('1')])
    expect(admin.loading).toBe(false)
    fakeHttp(() => ({ networkError: true }))
    await admin.fetchBooks()
    expect(admin.error).toBe('Failed to load books')
    expect(console.error).toHaveBeenCalledWith('[Admin] fetchBooks error:', expect.anything())
  })
})

describe('book changes', () => {
  async function storeWith(...books: object[]) {
    fakeHttp(() => ({ data: books }))
    const admin = useAdminStore()
    await admin.fetchBooks()
    return admin
  }

  it('puts a created book first; a failed create changes nothing', async () => {
    const admin = await storeWith(book('1'))
    fakeHttp(() => ({ data: book('2') }))
    expect(await admin.createBook({ title: 'Book 2' } as never)).toEqual(book('2'))
    expect(admin.books.map((entry) => entry.id)).toEqual(['2', '1'])
    expect(admin.bookCount).toBe(2)
    fakeHttp(() => ({ status: 422, data: { detail: [{ msg: 'bad' }] } }))
    expect(await admin.createBook({ title: '' } as never)).toBeNull()
    expect(admin.error).toBe('Failed to create book')
    expect(admin.bookCount).toBe(2)
  })

  it('overlays an update on the cached entry and removes a deleted book', async () => {
    const admin = await storeWith(book('1', { price: 5, published: true }), book('2'))
    fakeHttp(() => ({ data: { id: '1', published: false } }))
    await admin.updateBook('1', { published: false })
    expect(admin.books[0]).toEqual(book('1', { price: 5, published: false }))
    fakeHttp(() => ({ data: null }))
    expect(await admin.deleteBook('2')).toBe(true)
    expect(admin.books.map((entry) => entry.id)).toEqual(['1'])
    expect(admin.bookCount).toBe(1)
  })
})

describe('uploads', () => {
  it('reports rounded progress, switches to processing at 100 and resets at the end', async () => {
    const seen: Array<[number, string]> = []
    const admin = useAdminStore()
    fakeHttp((config) => {
      expect(config.timeout).toBe(0)
      sendProgress(config, [
        { loaded: 1, total: 3 },
        { loaded: 2, total: 3 },
      ])
      seen.push([admin.uploadProgress, admin.uploadPhase])
      sendProgress(config, [{ loaded: 3, total: 3 }])
      seen.push([admin.uploadProgress, admin.uploadPhase])
      return { data: { page_count: 12 } }
    })
    const body = await admin.uploadPdf('1', file('atlas.pdf'))
    expect(seen).toEqual([
      [67, 'uploading'],
      [100, 'processing'],
    ])
    expect(body).toEqual({ page_count: 12 })
    expect([admin.uploadPhase, admin.uploadProgress, admin.uploadLabel]).toEqual(['idle', 0, ''])
  })

  it('stays at 0 while uploading when the transport knows no total', async () => {
    let during: unknown[] = []
    const admin = useAdminStore()
    fakeHttp((config) => {
      sendProgress(config, [{ loaded: 500 }, { loaded: 900 }])
      during = [admin.uploadProgress, admin.uploadPhase, admin.uploadLabel, admin.uploadKind]
      return { data: {} }
    })
    await admin.uploadPdf('1', file('atlas.pdf'))
    expect(during).toEqual([0, 'uploading', 'atlas.pdf', 'pdf'])
  })

  it('merges a PDF answer: a cached book is overlaid, an unknown one comes first, none changes nothing', async () => {
    fakeHttp(() => ({ data: [book('1', { price: 9 })] }))
    const admin = useAdminStore()
    await admin.fetchBooks()
    fakeHttp(() => ({ data: { book: { id: '1', pdf_path: 'a.pdf' }, page_count: 3 } }))
    await admin.uploadPdf('1', file('a.pdf'))
    expect(admin.books[0]).toEqual(book('1', { price: 9, pdf_path: 'a.pdf' }))
    fakeHttp(() => ({ data: { book: book('7') } }))
    await admin.uploadPdf('7', file('b.pdf'))
    expect(admin.books.map((entry) => entry.id)).toEqual(['7', '1'])
    expect(admin.bookCount).toBe(2)
    fakeHttp(() => ({ data: { page_count: 3 } }))
    expect(await admin.uploadPdf('1', file('c.pdf'))).toEqual({ page_count: 3 })
    expect(admin.books).toHaveLength(2)
  })

  it.each<[string, unknown, string | null]>([
    ['the updated book itself', { id: '1', cover_image_url: '/media/new.jpg' }, '/media/new.jpg'],
    ['a book member', { book: { id: '1', cover_image_url: '/media/b.jpg' } }, '/media/b.jpg'],
    ['only cover_image_url', { cover_image_url: '/media/c.jpg' }, '/media/c.jpg'],
    ['only file_path', { file_path: 'covers/d.jpg' }, 'covers/d.jpg'],
    ['an empty body', null, '/media/old.jpg'],
  ])('merges a cover answer holding %s', async (_case, data, cover) => {
    fakeHttp(() => ({ data: [book('1', { cover_image_url: '/media/old.jpg' })] }))
    const admin = useAdminStore()
    await admin.fetchBooks()
    fakeHttp(() => ({ data }))
    const body = await admin.uploadCover('1', file('c.jpg'))
    expect(admin.books[0].cover_image_url).toBe(cover)
    if (data === null) expect(body).toEqual({ cover_image_url: null })
  })

  it.each<[string, FakeAnswer, string]>([
    ['a detail text', { status: 413, data: { detail: 'Too large' } }, 'Too large'],
    [
      'a validation list',
      { status: 422, data: { detail: [{ msg: 'not an image' }, 'empty'] } },
      'not an image, empty',
    ],
    ['no detail', { networkError: true }, 'Network Error'],
  ])('a cover failing with %s reads as its text and leaves the book alone', async (_case, answer, text) => {
    fakeHttp(() => ({ data: [book('1', { cover_image_url: '/media/old.jpg' })] }))
    const admin = useAdminStore()
    await admin.fetchBooks()
    fakeHttp(() => answer)
    expect(await admin.uploadCover('1', file('c.jpg'))).toBeNull()
    expect(admin.error).toBe(text)
    expect(admin.books[0].cover_image_url).toBe('/media/old.jpg')
    expect(console.error).toHaveBeenCalledWith('[Admin] uploadCover error:', expect.anything())
  })

  it('a PDF failing without a detail text reads as the fallback', async () => {
    fakeHttp(() => ({ status: 500, data: { detail: { code: 'x' } } }))
    const admin = useAdminStore()
    expect(await admin.uploadPdf('1', file('a.pdf'))).toBeNull()
    expect(admin.error).toBe('Failed to upload PDF')
  })

  it('cancelling stops the request, says so and changes no book', async () => {
    fakeHttp(() => ({ data: [book('1', { pdf_path: 'old.pdf' })] }))
    const admin = useAdminStore()
    await admin.fetchBooks()
    fakeHttp(
      (config) =>
        new Promise<FakeAnswer>((_resolve, reject) => {
          sendProgress(config, [{ loaded: 10, total: 100 }])
          config.signal?.addEventListener?.('abort', () => reject(new CanceledError()))
        }),
    )
    const upload = admin.uploadPdf('1', file('new.pdf'))
    await vi.waitFor(() => expect(admin.uploadProgress).toBe(10))
    admin.cancelUpload()
    expect(await upload).toBeNull()
    expect(admin.error).toBe('Upload cancelled. The book keeps its previous file.')
    expect(admin.books[0].pdf_path).toBe('old.pdf')
    expect(admin.uploadPhase).toBe('idle')
  })
})

describe('refreshBooks', () => {
  it('keeps an upload failure shown after a good reload, and shows a failed reload instead', async () => {
    const admin = useAdminStore()
    fakeHttp((config) =>
      config.url?.includes('upload') ? { status: 500, data: { detail: 'Disk full' } } : { data: [] },
    )
    await admin.uploadPdf('1', file('a.pdf'))
    await admin.refreshBooks()
    expect(admin.error).toBe('Disk full')
    fakeHttp(() => ({ networkError: true }))
    await admin.refreshBooks()
    expect(admin.error).toBe('Failed to load books')
  })
})
