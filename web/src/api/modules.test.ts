import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import type { AxiosProgressEvent } from 'axios'
import * as admin from './admin'
import * as auth from './auth'
import * as books from './books'
import * as cart from './cart'
import * as packages from './packages'
import * as reader from './reader'
import * as wallet from './wallet'
import { bodyOf, fakeHttp } from './testing'

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
})

type Call = [
  name: string,
  call: () => Promise<unknown>,
  method: string,
  url: string,
  params?: object,
  body?: unknown,
]

const calls: Call[] = [
  ['auth options', () => auth.getAuthOptions(), 'get', '/auth/options'],
  [
    'otp by phone',
    () => auth.requestOtp({ channel: 'phone', phone: '0912', email: 'x@y' }),
    'post',
    '/auth/otp/request',
    undefined,
    { channel: 'phone', phone: '0912' },
  ],
  [
    'otp by email',
    () => auth.requestOtp({ channel: 'email', phone: '0912', email: 'x@y' }),
    'post',
    '/auth/otp/request',
    undefined,
    { channel: 'email', email: 'x@y' },
  ],
  [
    'verify without name',
    () => auth.verifyOtp({ channel: 'phone', phone: '0912', code: '1234', name: '' }),
    'post',
    '/auth/otp/verify',
    undefined,
    { channel: 'phone', phone: '0912', code: '1234' },
  ],
  [
    'verify with name',
    () => auth.verifyOtp({ channel: 'email', email: 'a@b', code: '1234', name: 'Sara' }),
    'post',
    '/auth/otp/verify',
    undefined,
    { channel: 'email', email: 'a@b', code: '1234', name: 'Sara' },
  ],
  ['me', () => auth.getMe(), 'get', '/auth/me'],
  ['update me', () => auth.updateMe({ name: null }), 'patch', '/auth/me', undefined, { name: null }],
  [
    'password',
    () => auth.changePassword('old', 'new'),
    'post',
    '/auth/me/password',
    undefined,
    { current_password: 'old', new_password: 'new' },
  ],
  [
    'heartbeat',
    () => auth.sendHeartbeat('windows'),
    'post',
    '/auth/presence/heartbeat',
    undefined,
    { platform: 'windows' },
  ],
  [
    'heartbeat without platform',
    () => auth.sendHeartbeat(),
    'post',
    '/auth/presence/heartbeat',
    undefined,
    {},
  ],
  ['catalogue defaults', () => books.listBooks(), 'get', '/books', { page: 1, limit: 20 }],
  [
    'catalogue filtered',
    () => books.listBooks(2, 10, 'root canal', 'c7'),
    'get',
    '/books',
    { page: 2, limit: 10, search: 'root canal', category_id: 'c7' },
  ],
  ['catalogue empty search', () => books.listBooks(1, 20, '', null), 'get', '/books', { page: 1, limit: 20 }],
  ['featured', () => books.getFeaturedBooks(), 'get', '/books/featured', { limit: 12 }],
  ['library', () => books.getMyLibrary(''), 'get', '/books/my-library', {}],
  ['library search', () => books.getMyLibrary('ortho'), 'get', '/books/my-library', { search: 'ortho' }],
  ['one book', () => books.getBook(12), 'get', '/books/12'],
  ['person', () => books.getPerson('p1'), 'get', '/people/p1'],
  ['categories', () => books.getCategories(), 'get', '/books/categories'],
  ['buy book', () => books.purchaseBook(12), 'post', '/books/12/purchase'],
  [
    'packages',
    () => packages.listPackages({ search: '', bookId: 'b1' }),
    'get',
    '/packages',
    { book_id: 'b1' },
  ],
  ['one package', () => packages.getPackage('k1'), 'get', '/packages/k1'],
  ['buy package', () => packages.purchasePackage('k1'), 'post', '/packages/k1/purchase'],
  [
    'checkout list',
    () => cart.checkout(['b1', 'b2']),
    'post',
    '/cart/checkout',
    undefined,
    { book_ids: ['b1', 'b2'], package_ids: [] },
  ],
  [
    'checkout both',
    () => cart.checkout({ book_ids: [], package_ids: ['k1'] }),
    'post',
    '/cart/checkout',
    undefined,
    { book_ids: [], package_ids: ['k1'] },
  ],
  ['balance', () => wallet.getBalance(), 'get', '/wallet/balance'],
  ['transactions', () => wallet.getTransactions(), 'get', '/wallet/transactions', { page: 1, limit: 20 }],
  [
    'charge',
    () => wallet.chargeWallet(2_000_000),
    'post',
    '/wallet/charge',
    undefined,
    { amount: 2_000_000 },
  ],
  [
    'verify payment',
    () => wallet.verifyPayment('A1'),
    'post',
    '/wallet/verify',
    undefined,
    { authority: 'A1' },
  ],
  ['highlights', () => reader.getHighlights(12), 'get', '/reader/highlights/12'],
  ['delete highlight', () => reader.deleteHighlight('h1'), 'delete', '/reader/highlights/h1'],
  ['bookmarks', () => reader.getBookmarks(12), 'get', '/reader/bookmarks/12'],
  ['all bookmarks', () => reader.getAllBookmarks('x'), 'get', '/reader/bookmarks/all', { search: 'x' }],
  [
    'add bookmark',
    () => reader.createBookmark('12', 4),
    'post',
    '/reader/bookmarks',
    undefined,
    { book_id: '12', page_number: 4 },
  ],
  ['delete bookmark', () => reader.deleteBookmark('m1'), 'delete', '/reader/bookmarks/m1'],
  ['progress', () => reader.getProgress(12), 'get', '/reader/progress/12'],
  [
    'save progress',
    () => reader.saveProgress(12, 9),
    'put',
    '/reader/progress/12',
    undefined,
    { page_number: 9 },
  ],
  ['users', () => admin.listUsers(''), 'get', '/admin/users', {}],
  ['users search', () => admin.listUsers('0912'), 'get', '/admin/users', { search: '0912' }],
  [
    'role',
    () => admin.updateUserRole('u1', 'admin'),
    'patch',
    '/admin/users/u1/role',
    undefined,
    { role: 'admin' },
  ],
  [
    'balance change',
    () => admin.updateUserBalance('u1', 5000),
    'patch',
    '/admin/users/u1/balance',
    { balance: 5000 },
  ],
  ['block', () => admin.setUserBlock('u1', true), 'patch', '/admin/users/u1/block', { blocked: 'true' }],
  ['unblock', () => admin.setUserBlock('u1', false), 'patch', '/admin/users/u1/block', { blocked: 'false' }],
  [
    'user password',
    () => admin.setUserPassword('u1', 's3cret!'),
    'patch',
    '/admin/users/u1/password',
    undefined,
    { new_password: 's3cret!' },
  ],
  ['user library', () => admin.getUserLibrary('u1'), 'get', '/admin/users/u1/library'],
  ['sales', () => admin.getSalesStats(), 'get', '/admin/stats/sales', { limit: 20 }],
  ['purchases', () => admin.getPurchases(), 'get', '/admin/purchases', { type: 'all', page: 1, limit: 50 }],
  [
    'purchases query',
    () => admin.getPurchases({ q: 'sara', type: 'book', page: 3, limit: 10 }),
    'get',
    '/admin/purchases',
    { type: 'book', page: 3, limit: 10, q: 'sara' },
  ],
  ['admin books', () => admin.listBooks(), 'get', '/admin/books', {}],
  [
    'publish',
    () => admin.updateBook('b1', { published: true }),
    'patch',
    '/admin/books/b1',
    undefined,
    { published: true },
  ],
  ['delete book', () => admin.deleteBook('b1'), 'delete', '/admin/books/b1'],
  ['online', () => admin.getOnlineUsers(), 'get', '/admin/online'],
  ['categories', () => admin.listCategories(), 'get', '/admin/categories'],
  [
    'new category',
    () => admin.createCategory({ name: 'Endo', sort_order: 2 }),
    'post',
    '/admin/categories',
    undefined,
    { name: 'Endo', sort_order: 2 },
  ],
  [
    'rename category',
    () => admin.updateCategory('c1', { name: 'Perio', sort_order: 1 }),
    'patch',
    '/admin/categories/c1',
    undefined,
    { name: 'Perio', sort_order: 1 },
  ],
  ['delete category', () => admin.deleteCategory('c1'), 'delete', '/admin/categories/c1'],
  ['tags', () => admin.listTags(), 'get', '/admin/tags'],
  ['tag search empty', () => admin.searchTags(), 'get', '/admin/tags/search', { limit: 20 }],
  ['tag search', () => admin.searchTags('imp', 5), 'get', '/admin/tags/search', { q: 'imp', limit: 5 }],
  [
    'new tag',
    () => admin.createTag({ name: 'implants' }),
    'post',
    '/admin/tags',
    undefined,
    { name: 'implants' },
  ],
  [
    'edit tag',
    () => admin.updateTag('t1', { name: 'x', sort_order: 0 }),
    'patch',
    '/admin/tags/t1',
    undefined,
    { name: 'x', sort_order: 0 },
  ],
  ['delete tag', () => admin.deleteTag('t1'), 'delete', '/admin/tags/t1'],
  ['people', () => admin.listPeople(), 'get', '/admin/people', { limit: 100, offset: 0 }],
  [
    'people search',
    () => admin.listPeople('ali', 200, 0),
    'get',
    '/admin/people',
    { limit: 200, offset: 0, search: 'ali' },
  ],
  ['person search empty', () => admin.searchPeople(''), 'get', '/admin/people/search', { limit: 20 }],
  ['delete person', () => admin.deletePerson('p1'), 'delete', '/admin/people/p1'],
  ['admin packages', () => admin.listPackages('kit'), 'get', '/admin/packages', { search: 'kit' }],
  ['admin package', () => admin.getPackage('k1'), 'get', '/admin/packages/k1'],
  ['delete package', () => admin.deletePackage('k1'), 'delete', '/admin/packages/k1'],
]

describe('API modules', () => {
  it.each(calls)('%s', async (_name, call, method, url, params, body) => {
    const http = fakeHttp(() => ({ data: { ok: true } }))
    await expect(call()).resolves.toEqual({ ok: true })
    const config = http.mock.calls[0]![0]
    expect(config.method).toBe(method)
    expect(config.url).toBe(url)
    if (params) expect(config.params).toEqual(params)
    else expect(config.params ?? {}).toEqual({})
    expect(config.data === undefined ? undefined : bodyOf(config)).toEqual(body)
  })

  it('uploads one multipart part named "file" without a time limit', async () => {
    const http = fakeHttp(() => ({ data: {} }))
    const file = new File(['img'], 'avatar.png', { type: 'image/png' })
    await auth.uploadAvatar(file)
    await admin.uploadPackageCover('k1', file)
    for (const [config] of http.mock.calls) {
      const form = config.data as FormData
      expect([...form.keys()]).toEqual(['file'])
      expect((form.get('file') as File).name).toBe('avatar.png')
    }
    expect(http.mock.calls[1]![0].timeout).toBe(0)
  })
})

describe('page image addresses', () => {
  it('lie below the site origin, outside the client', () => {
    expect(reader.pageImageUrl('b1', 3)).toMatch(/^https?:\/\/[^/]+\/api\/books\/b1\/pages\/3$/)
    expect(reader.pageThumbUrl(12, 1)).toMatch(/^https?:\/\/[^/]+\/api\/books\/12\/pages\/1\/thumb$/)
  })
})

describe('upload progress', () => {
  /** Sends the given progress events before answering. */
  function uploadWith(events: Array<Partial<AxiosProgressEvent>>) {
    return fakeHttp((config) => {
      for (const event of events) config.onUploadProgress?.(event as AxiosProgressEvent)
      return { data: { page_count: 3 } }
    })
  }

  it('reports whole percentages capped at 100', async () => {
    uploadWith([
      { loaded: 1, total: 3 },
      { loaded: 2, total: 3 },
      { loaded: 4, total: 3 },
    ])
    const seen: Array<number | undefined> = []
    await expect(admin.uploadPdf('b1', new Blob(['%PDF']), (p) => seen.push(p))).resolves.toEqual({
      page_count: 3,
    })
    expect(seen).toEqual([33, 67, 100])
  })

  it('without a known total, the PDF upload reports an empty percentage and the cover nothing', async () => {
    uploadWith([{ loaded: 0 }, { loaded: 500 }])
    const pdf = vi.fn()
    await admin.uploadPdf('b1', new Blob(['%PDF']), pdf)
    expect(pdf.mock.calls).toEqual([[undefined]])

    const cover = vi.fn()
    await admin.uploadCover('b1', new Blob(['jpg']), cover)
    expect(cover).not.toHaveBeenCalled()
  })
})
