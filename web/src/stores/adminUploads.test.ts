import { describe, expect, it, vi } from 'vitest'
import type { ApiRequest, UploadProgressEvent } from '@/api/http'
import { fakeHttp, fakeService, type FakeAnswer } from '@/api/testing'
import type { BookRecord } from '@/api/types'
import { aBook } from '@/testing/records'
import { freshStoresForEachTest } from '@/testing/session'
import { useAdminBooksStore } from './adminBooks'
import { useAdminUploadsStore } from './adminUploads'

const book = (id: string, fields: Partial<BookRecord> = {}) => aBook({ id, ...fields })
const file = (name: string) => new File(['%PDF-1.4'], name, { type: 'application/pdf' })

/** Sends progress events, as the browser does while the body goes out. */
function sendProgress(config: ApiRequest, events: UploadProgressEvent[]) {
  for (const event of events) config.onUploadProgress?.(event)
}

/** The book list holding `listed`, and the upload store. */
async function storesWith(...listed: BookRecord[]) {
  fakeHttp(() => ({ data: { books: listed, total: listed.length } }))
  const books = useAdminBooksStore()
  await books.fetchBooks()
  return { books, uploads: useAdminUploadsStore() }
}

freshStoresForEachTest()

describe('uploads', () => {
  it('reports rounded progress, switches to processing at 100 and resets at the end', async () => {
    const seen: Array<[number, string]> = []
    const { books, uploads } = await storesWith()
    fakeHttp((config) => {
      sendProgress(config, [
        { loaded: 1, total: 3 },
        { loaded: 2, total: 3 },
      ])
      seen.push([uploads.uploadProgress, uploads.uploadPhase])
      sendProgress(config, [{ loaded: 3, total: 3 }])
      seen.push([uploads.uploadProgress, uploads.uploadPhase])
      return { data: { book: book('1'), page_count: 12 } }
    })
    const body = await uploads.uploadPdf('1', file('atlas.pdf'))
    expect(seen).toEqual([
      [67, 'uploading'],
      [100, 'processing'],
    ])
    expect(body).toEqual({ book: book('1'), page_count: 12 })
    expect([uploads.uploadPhase, uploads.uploadProgress, uploads.uploadLabel]).toEqual(['idle', 0, ''])
    expect(books.loading).toBe(false)
  })

  it('stays at 0 while uploading when the transport knows no total, the book list busy meanwhile', async () => {
    let during: unknown[] = []
    const { books, uploads } = await storesWith()
    fakeHttp((config) => {
      sendProgress(config, [{ loaded: 500 }, { loaded: 900 }])
      during = [
        uploads.uploadProgress,
        uploads.uploadPhase,
        uploads.uploadLabel,
        uploads.uploadKind,
        books.loading,
      ]
      return { data: { book: book('1'), page_count: 1 } }
    })
    await uploads.uploadPdf('1', file('atlas.pdf'))
    expect(during).toEqual([0, 'uploading', 'atlas.pdf', 'pdf', true])
  })

  it("merges a PDF answer's book: a listed one is overlaid, an unlisted one comes first and counts", async () => {
    const { books, uploads } = await storesWith(book('1', { price: 9 }))
    fakeHttp(() => ({ data: { book: { id: '1', pdf_path: 'a.pdf' }, page_count: 3 } }))
    await uploads.uploadPdf('1', file('a.pdf'))
    expect(books.books[0]).toEqual(book('1', { price: 9, pdf_path: 'a.pdf' }))
    fakeHttp(() => ({ data: { book: book('7'), page_count: 1 } }))
    await uploads.uploadPdf('7', file('b.pdf'))
    expect(books.books.map((entry) => entry.id)).toEqual(['7', '1'])
    expect(books.bookCount).toBe(2)
  })

  it("merges a cover answer's book into the book uploaded to and returns the answer", async () => {
    const { books, uploads } = await storesWith(book('1', { price: 9, cover_image_url: '/media/old.jpg' }))
    const answer = {
      // Only the members the upload changed, so the merge must keep the others.
      book: { id: '1', cover_image_url: '/media/new.jpg' },
      cover_image_url: '/media/new.jpg',
    }
    fakeHttp(() => ({ data: answer }))
    expect(await uploads.uploadCover('1', file('c.jpg'))).toEqual(answer)
    expect(books.books[0]).toEqual(book('1', { price: 9, cover_image_url: '/media/new.jpg' }))
    expect(books.bookCount).toBe(1)
  })

  it('reads the other answer shapes a cover or PDF upload may have', async () => {
    const { books, uploads } = await storesWith(book('1', { cover_image_url: '/media/old.jpg' }), book('2'))
    fakeHttp(() => ({ data: { file_path: '/media/path.jpg' } }))
    await uploads.uploadCover('1', file('c.jpg'))
    expect(books.books[0].cover_image_url).toBe('/media/path.jpg')
    fakeHttp(() => ({ data: book('1', { cover_image_url: '/media/self.jpg' }) }))
    await uploads.uploadCover('1', file('c.jpg'))
    expect(books.books[0].cover_image_url).toBe('/media/self.jpg')
    fakeHttp(() => ({ data: '' }))
    expect(await uploads.uploadCover('1', file('c.jpg'))).toEqual({ cover_image_url: null })
    expect(books.books[0].cover_image_url).toBe('/media/self.jpg')
    fakeHttp(() => ({ data: { page_count: 4 } }))
    expect(await uploads.uploadPdf('2', file('d.pdf'))).toEqual({ page_count: 4 })
    expect(books.books.map((entry) => [entry.id, entry.pdf_path])).toEqual([
      ['1', undefined],
      ['2', undefined],
    ])
    expect(books.bookCount).toBe(2)
  })

  it.each<[string, FakeAnswer, string]>([
    ['a detail text', { status: 413, data: { detail: 'Too large' } }, 'Too large'],
    [
      'a validation list',
      { status: 422, data: { detail: [{ msg: 'not an image' }, 'empty'] } },
      'not an image, empty',
    ],
    ['an empty reason list', { status: 422, data: { detail: [] } }, 'Failed to upload cover'],
    [
      'reasons without a text',
      { status: 422, data: { detail: [{}, { msg: ' ' }] } },
      'Failed to upload cover',
    ],
    ['an answer without a detail', { status: 500, data: {} }, 'Failed to upload cover'],
    ['no answer at all', { networkError: true }, 'Network Error'],
  ])('a cover failing with %s reads as its text and leaves the book alone', async (_case, answer, text) => {
    const { books, uploads } = await storesWith(book('1', { cover_image_url: '/media/old.jpg' }))
    fakeHttp(() => answer)
    expect(await uploads.uploadCover('1', file('c.jpg'))).toBeNull()
    expect(books.error).toBe(text)
    expect(books.books[0].cover_image_url).toBe('/media/old.jpg')
    expect(console.error).toHaveBeenCalledWith('[Admin] uploadCover error:', expect.anything())
  })

  it('a PDF failing without a detail text reads as the fallback', async () => {
    fakeHttp(() => ({ status: 500, data: { detail: { code: 'x' } } }))
    const uploads = useAdminUploadsStore()
    expect(await uploads.uploadPdf('1', file('a.pdf'))).toBeNull()
    expect(useAdminBooksStore().error).toBe('Failed to upload PDF')
  })

  it('cancelling stops the request, says so and changes no book', async () => {
    const { books, uploads } = await storesWith(book('1', { pdf_path: 'old.pdf' }))
    // The transport answers only when cancelled, as a slow upload would.
    fakeHttp((config) => {
      sendProgress(config, [{ loaded: 10, total: 100 }])
      return new Promise<FakeAnswer>(() => {})
    })
    const upload = uploads.uploadPdf('1', file('new.pdf'))
    await vi.waitFor(() => expect(uploads.uploadProgress).toBe(10))
    uploads.cancelUpload()
    expect(await upload).toBeNull()
    expect(books.error).toBe('Upload cancelled. The book keeps its previous file.')
    expect(books.books[0].pdf_path).toBe('old.pdf')
    expect(uploads.uploadPhase).toBe('idle')
  })
})

describe('refreshBooks after an upload', () => {
  it('keeps an upload failure shown after a good reload, and shows a failed reload instead', async () => {
    const { books, uploads } = await storesWith()
    fakeService({
      'POST /admin/books/1/upload-pdf': { status: 500, data: { detail: 'Disk full' } },
      'GET /admin/books': { data: { books: [], total: 0 } },
    })
    await uploads.uploadPdf('1', file('a.pdf'))
    await books.refreshBooks()
    expect(books.error).toBe('Disk full')
    fakeHttp(() => ({ networkError: true }))
    await books.refreshBooks()
    expect(books.error).toBe('Failed to load books')
  })
})
