// @vitest-environment node
// The API modules against the real stand-in service: each call's method and
// address, and each answer against its type's shape (shapes.ts), for a
// customer and for an administrator. Skipped only when no service binary was
// built and none was named (make test names it).
import { crc32, deflateSync } from 'node:zlib'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import * as admin from '@/api/admin'
import * as auth from '@/api/auth'
import * as bookText from '@/api/bookText'
import * as books from '@/api/books'
import * as cart from '@/api/cart'
import { apiClient, connectSession, replaceTransport } from '@/api/client'
import { fetchTransport } from '@/api/http'
import * as packages from '@/api/packages'
import * as reader from '@/api/reader'
import type { Id, TokenAnswer } from '@/api/types'
import * as wallet from '@/api/wallet'
import { expectEach, expectShape } from './shape'
import * as shapes from './shapes'
import { ADMIN_PHONE, standInAvailable, startStandIn, type StandIn } from './standIn'

const CUSTOMER_PHONE = '09121112233'

/** A real 2×2 PNG: covers and avatars are decoded by the service, so a bare signature is refused. */
function pngImage(): Uint8Array<ArrayBuffer> {
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data])
    const length = Buffer.alloc(4)
    length.writeUInt32BE(data.length)
    const crc = Buffer.alloc(4)
    crc.writeUInt32BE(crc32(body))
    return Buffer.concat([length, body, crc])
  }
  const header = Buffer.alloc(13)
  header.writeUInt32BE(2, 0)
  header.writeUInt32BE(2, 4)
  header.set([8, 2, 0, 0, 0], 8) // 8-bit RGB
  const rows = Buffer.from([0, 51, 102, 153, 51, 102, 153, 0, 51, 102, 153, 51, 102, 153])
  return Uint8Array.from(
    Buffer.concat([
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk('IHDR', header),
      chunk('IDAT', deflateSync(rows)),
      chunk('IEND', Buffer.alloc(0)),
    ]),
  )
}

let standIn: StandIn
const session = { access: null as string | null, refresh: null as string | null }
const signedIn: Record<'customer' | 'admin', TokenAnswer | null> = { customer: null, admin: null }
const requests: string[] = []

/** Act as a signed-in user from here on. */
function actAs(who: 'customer' | 'admin'): TokenAnswer {
  const answer = signedIn[who]!
  session.access = answer.access_token
  session.refresh = answer.refresh_token
  return answer
}

/** Run a call and return its answer with the "METHOD /path" of every request it made. */
async function call<T>(run: () => Promise<T>): Promise<{ answer: T; sent: string[] }> {
  requests.length = 0
  const answer = await run()
  return { answer, sent: [...requests] }
}

async function signIn(phone: string, name: string): Promise<TokenAnswer> {
  const { answer: otp, sent } = await call(() => auth.requestOtp({ channel: 'phone', phone }))
  expect(sent).toEqual(['POST /auth/otp/request'])
  expectShape(otp, shapes.OTP, 'code request')
  const verified = await call(() =>
    auth.verifyOtp({ channel: 'phone', phone, code: standIn.lastCode(phone), name }),
  )
  expect(verified.sent).toEqual(['POST /auth/otp/verify'])
  expectShape(verified.answer, shapes.TOKENS, 'code sign-in')
  expectShape(verified.answer.user, shapes.USER, 'code sign-in user')
  return verified.answer
}

describe.skipIf(!standInAvailable())('API modules against the stand-in service', () => {
  beforeAll(async () => {
    standIn = await startStandIn()
    apiClient.defaults.baseURL = `${standIn.origin}/api`
    replaceTransport((request) => {
      requests.push(`${request.method} ${request.url}`)
      return fetchTransport(request)
    })
    connectSession({
      tokens: {
        accessToken: () => session.access,
        refreshToken: () => session.refresh,
        renewed: (answer) => {
          session.access = answer.access_token
          session.refresh = answer.refresh_token
        },
      },
      signOut: () => {
        session.access = null
        session.refresh = null
      },
      currentLocale: () => 'en',
      updateRequired: () => {},
    })
    signedIn.customer = await signIn(CUSTOMER_PHONE, 'Sara')
    signedIn.admin = await signIn(ADMIN_PHONE, 'Admin')
  }, 30_000)

  afterAll(async () => {
    await standIn?.stop()
  })

  describe('as a customer', () => {
    it('signs in with roles from the service and manages the profile', async () => {
      expect(signedIn.customer!.user.role).toBe('customer')
      expect(signedIn.admin!.user.role).toBe('admin')
      actAs('customer')
      const options = await call(() => auth.getAuthOptions())
      expect(options.sent).toEqual(['GET /auth/options'])
      expect(options.answer).toEqual({ email_otp_enabled: expect.any(Boolean) })

      const me = await call(() => auth.getMe())
      expect(me.sent).toEqual(['GET /auth/me'])
      expectShape(me.answer, shapes.USER, 'profile')

      const renamed = await call(() => auth.updateMe({ name: 'Sara K' }))
      expect(renamed.sent).toEqual(['PATCH /auth/me'])
      expectShape(renamed.answer, shapes.USER, 'profile change')
      expect(renamed.answer.name).toBe('Sara K')

      // Avatars are decoded and written anew by the service, so a bare signature is refused.
      const avatar = await call(() => auth.uploadAvatar(new Blob([pngImage()], { type: 'image/png' })))
      expect(avatar.sent).toEqual(['POST /auth/me/avatar'])
      expectShape(avatar.answer, shapes.USER, 'avatar upload')
      expect(avatar.answer.avatar_url).toEqual(expect.any(String))

      const beat = await call(() => auth.sendHeartbeat('web'))
      expect(beat.sent).toEqual(['POST /auth/presence/heartbeat'])
      expect(beat.answer).toEqual({ ok: true })
    })

    it('browses the catalogue and the packages', async () => {
      actAs('customer')
      const page = await call(() => books.listBooks(1, 3))
      expect(page.sent).toEqual(['GET /books'])
      expect(Object.keys(page.answer).sort()).toEqual(['books', 'limit', 'page', 'total'])
      expectEach(page.answer.books, shapes.BOOK, 'book list')
      expect(page.answer.books.every((book) => typeof book.owned === 'boolean')).toBe(true)
      const first = page.answer.books[0]!
      expectEach(first.tags, shapes.NAMED, 'book tags')
      for (const people of Object.values(first.credits)) expectEach(people, shapes.NAMED, 'book credits')

      const featured = await call(() => books.getFeaturedBooks(2))
      expect(featured.sent).toEqual(['GET /books/featured'])
      expectEach(featured.answer, shapes.BOOK, 'featured books')

      const categories = await call(() => books.getCategories())
      expect(categories.sent).toEqual(['GET /books/categories'])
      expectEach(categories.answer, shapes.CATEGORY, 'categories')

      const one = await call(() => books.getBook(first.id))
      expect(one.sent).toEqual([`GET /books/${first.id}`])
      expectShape(one.answer, shapes.BOOK, 'one book')

      const credited = Object.values(first.credits).flat()[0]!
      const person = await call(() => books.getPerson(credited.id))
      expect(person.sent).toEqual([`GET /people/${credited.id}`])
      expect(Object.keys(person.answer).sort()).toEqual(['books', 'id', 'name'])
      expectEach(person.answer.books, shapes.PERSON_BOOK, "a person's books")

      const list = await call(() => packages.listPackages())
      expect(list.sent).toEqual(['GET /packages'])
      expect(Object.keys(list.answer)).toEqual(['packages'])
      expectEach(list.answer.packages, shapes.PACKAGE, 'package list')

      const pkg = await call(() => packages.getPackage(list.answer.packages[0]!.id))
      expect(pkg.sent).toEqual([`GET /packages/${list.answer.packages[0]!.id}`])
      expectShape(pkg.answer, shapes.PACKAGE, 'one package')
      expectEach(pkg.answer.books, shapes.BOOK, "a package's books")
    })

    it('charges the wallet, buys and checks out, and reads the library', async () => {
      actAs('admin')
      const customer = await admin.getUser(signedIn.customer!.user.id)
      await admin.updateUserBalance(customer.id, 50_000_000, customer.balance)
      actAs('customer')
      const balance = await call(() => wallet.getBalance())
      expect(balance.sent).toEqual(['GET /wallet/balance'])
      expect(balance.answer).toEqual({ balance: 50_000_000, currency: expect.any(String) })

      const charge = await call(() => wallet.chargeWallet(1_000_000))
      expect(charge.sent).toEqual(['POST /wallet/charge'])
      expect(Object.keys(charge.answer).sort()).toEqual(['amount', 'authority', 'payment_url'])

      const history = await call(() => wallet.getTransactions())
      expect(history.sent).toEqual(['GET /wallet/transactions'])
      expect(Object.keys(history.answer).sort()).toEqual(['limit', 'page', 'total', 'transactions'])
      expect(Object.keys(history.answer.transactions[0]!).sort()).toEqual([
        'amount',
        'created_at',
        'description',
        'id',
        'status',
        'type',
      ])

      const { books: catalog } = await books.listBooks(1, 10)
      const [toBuy, toCheckOut] = catalog.filter((book) => book.sale_mode !== 'package_only')
      const bought = await call(() => books.purchaseBook(toBuy!.id))
      expect(bought.sent).toEqual([`POST /books/${toBuy!.id}/purchase`])
      expectShape(bought.answer, shapes.PURCHASE, 'book purchase')

      const checkout = await call(() => cart.checkout({ book_ids: [toCheckOut!.id], package_ids: [] }))
      expect(checkout.sent).toEqual(['POST /cart/checkout'])
      expect(Object.keys(checkout.answer).sort()).toEqual([
        'balance',
        'purchased',
        'purchased_packages',
        'skipped_owned',
        'skipped_packages',
        'success',
        'total_charged',
      ])

      const library = await call(() => books.getMyLibrary())
      expect(library.sent).toEqual(['GET /books/my-library'])
      expect(Object.keys(library.answer)).toEqual(['books'])
      expectEach(library.answer.books, shapes.BOOK, 'library')
      expect(library.answer.books.map((book) => book.id)).toEqual(
        expect.arrayContaining([toBuy!.id, toCheckOut!.id]),
      )
    })

    it('keeps the reading position, bookmarks and highlights', async () => {
      actAs('customer')
      const bookId: Id = (await books.getMyLibrary()).books[0]!.id
      const saved = await call(() => reader.saveProgress(bookId, 3))
      expect(saved.sent).toEqual([`PUT /reader/progress/${bookId}`])
      expectShape(saved.answer, shapes.PROGRESS, 'position save')
      const progress = await call(() => reader.getProgress(bookId))
      expect(progress.sent).toEqual([`GET /reader/progress/${bookId}`])
      expectShape(progress.answer, shapes.PROGRESS, 'position')
      expect(progress.answer.page_number).toBe(3)

      const mark = await call(() => reader.createBookmark(bookId, 2))
      expect(mark.sent).toEqual(['POST /reader/bookmarks'])
      expectShape(mark.answer, shapes.BOOKMARK, 'new bookmark')
      const marks = await call(() => reader.getBookmarks(bookId))
      expect(marks.sent).toEqual([`GET /reader/bookmarks/${bookId}`])
      expectEach(marks.answer, shapes.BOOKMARK, 'bookmarks')
      const everyMark = await call(() => reader.getAllBookmarks())
      expect(everyMark.sent).toEqual(['GET /reader/bookmarks/all'])
      expectEach(everyMark.answer, shapes.BOOKMARK, 'every bookmark')
      expect(everyMark.answer[0]!.book_title).toEqual(expect.any(String))
      const unmarked = await call(() => reader.deleteBookmark(mark.answer.id))
      expect(unmarked.sent).toEqual([`DELETE /reader/bookmarks/${mark.answer.id}`])
      expect(unmarked.answer).toEqual({ ok: true })

      const stroke = { book_id: bookId, page_number: 2, text: '', color: '#ffeb3b' }
      const boxes = { x_percent: 10, y_percent: 20, w_percent: 30, h_percent: 5 }
      const highlight = await call(() => reader.createHighlight({ ...stroke, ...boxes }))
      expect(highlight.sent).toEqual(['POST /reader/highlights'])
      expectShape(highlight.answer, shapes.HIGHLIGHT, 'new highlight')
      const highlights = await call(() => reader.getHighlights(bookId))
      expect(highlights.sent).toEqual([`GET /reader/highlights/${bookId}`])
      expectEach(highlights.answer, shapes.HIGHLIGHT, 'highlights')
      const erased = await call(() => reader.deleteHighlight(highlight.answer.id))
      expect(erased.sent).toEqual([`DELETE /reader/highlights/${highlight.answer.id}`])
      expect(erased.answer).toEqual({ ok: true })
    })

    it('lists the notes and highlighted pages across books, and finds notes by their text', async () => {
      actAs('customer')
      const bookId: Id = (await books.getMyLibrary()).books[0]!.id
      const noBoxes = { x_percent: null, y_percent: null, w_percent: null, h_percent: null }
      const note = await reader.createHighlight({
        book_id: bookId,
        page_number: 4,
        text: JSON.stringify({ type: 'text', body: 'Contract apex note', fontSize: 2.6 }),
        color: '#FCD34D',
        ...noBoxes,
      })
      const stroke = await reader.createHighlight({
        book_id: bookId,
        page_number: 5,
        text: JSON.stringify({
          type: 'pen',
          brush: 'highlighter',
          points: [
            [1, 2],
            [3, 4],
          ],
        }),
        color: '#FCD34D',
        x_percent: 1,
        y_percent: 2,
        w_percent: 2,
        h_percent: 2,
      })

      const every = await call(() => reader.getMyNotes())
      expect(every.sent).toEqual(['GET /reader/notes'])
      expect(Object.keys(every.answer)).toEqual(['notes'])
      expectEach(every.answer.notes, shapes.NOTE, 'notes')
      const mine = every.answer.notes.filter((entry) => String(entry.book_id) === String(bookId))
      expect(mine.map((entry) => [entry.kind, entry.page_number, entry.text])).toEqual(
        expect.arrayContaining([
          ['note', 4, 'Contract apex note'],
          ['highlight', 5, null],
        ]),
      )
      const found = await call(() => reader.getMyNotes('apex'))
      expect(found.answer.notes.map((entry) => entry.text)).toEqual(['Contract apex note'])

      await reader.deleteHighlight(note.id)
      await reader.deleteHighlight(stroke.id)
    })

    it('finds words inside an owned book and lists its chapters', async () => {
      actAs('customer')
      const bookId: Id = (await books.getMyLibrary()).books[0]!.id
      // The book's text is read in the background: ask again until it is ready.
      let found = await call(() => bookText.searchBook(bookId, '  aspiration ', 5))
      for (let tries = 0; found.answer.pending && tries < 50; tries++) {
        await new Promise((resolve) => setTimeout(resolve, 200))
        found = await call(() => bookText.searchBook(bookId, 'aspiration', 5))
      }
      expect(found.sent.map((sent) => sent.split('?')[0])).toEqual([`GET /books/${bookId}/search`])
      expectShape(found.answer, shapes.BOOK_SEARCH, 'search')
      expect(found.answer.pending).toBeFalsy()
      expect(found.answer.hits.length).toBeGreaterThan(0)
      expect(found.answer.hits.length).toBeLessThanOrEqual(5)
      const pages = found.answer.hits.map((hit) => hit.page_number)
      expect(pages).toEqual([...pages].sort((a, b) => a - b))
      for (const hit of found.answer.hits) {
        expectShape(hit, shapes.SEARCH_HIT, 'search hit')
        expectEach(hit.snippet, shapes.SNIPPET_PART, 'snippet')
        expect(hit.snippet.some((part) => part.match && /aspiration/i.test(part.text))).toBe(true)
        expectEach(hit.boxes, shapes.TEXT_BOX, 'match box')
        for (const box of hit.boxes)
          for (const value of [box.x, box.y, box.w, box.h]) expect(value).toBeGreaterThanOrEqual(0)
      }
      const nothing = await bookText.searchBook(bookId, 'zzqqxxnotaword')
      expect([nothing.total, nothing.hits]).toEqual([0, []])
      await expect(bookText.searchBook(bookId, '   ')).rejects.toMatchObject({ response: { status: 422 } })

      const outline = await call(() => bookText.getOutline(bookId))
      expect(outline.sent).toEqual([`GET /books/${bookId}/outline`])
      expectShape(outline.answer, shapes.OUTLINE, 'outline')
      expectEach(outline.answer.chapters, shapes.CHAPTER, 'chapters')
      expect(outline.answer.chapters[0]).toEqual({ title: 'Chapter 1', page_number: 2, level: 0 })
    })

    it('is refused by the console', async () => {
      actAs('customer')
      await expect(admin.listUsers()).rejects.toMatchObject({ response: { status: 403 } })
    })
  })

  describe('signing out', () => {
    it('ends the session on the service', async () => {
      const leaving = await signIn('09121112244', 'Leaving')
      const signedOut = await call(() => auth.logout(leaving.refresh_token))
      expect(signedOut.sent).toEqual(['POST /auth/logout'])
      expect(signedOut.answer).toBeUndefined()
      const refreshed = await fetch(`${standIn.origin}/api/auth/refresh`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ refresh_token: leaving.refresh_token }),
      })
      expect(refreshed.status).toBe(401)
    })
  })

  describe('as an administrator', () => {
    it('manages users and reads the reports', async () => {
      actAs('admin')
      const customerId = signedIn.customer!.user.id
      const users = await call(() => admin.listUsers())
      expect(users.sent).toEqual(['GET /admin/users'])
      expect(Object.keys(users.answer).sort()).toEqual(['total', 'users'])
      expectEach(users.answer.users, shapes.ADMIN_USER, 'users')

      const user = await call(() => admin.getUser(customerId))
      expect(user.sent).toEqual([`GET /admin/users/${customerId}`])
      expectShape(user.answer, shapes.ADMIN_USER, 'one user')

      const balance = await call(() => admin.updateUserBalance(customerId, 123, user.answer.balance))
      expect(balance.sent).toEqual(
        [`PATCH /admin/users/${customerId}/balance?balance=123`].map((s) => s.split('?')[0]),
      )
      expect(balance.answer).toEqual({ id: customerId, balance: 123 })
      const blocked = await call(() => admin.setUserBlock(customerId, false))
      expect(blocked.answer).toEqual({ id: customerId, is_blocked: false })

      const role = await call(() => admin.updateUserRole(customerId, 'customer'))
      expect(role.sent).toEqual([`PATCH /admin/users/${customerId}/role`])
      expect(role.answer).toEqual({ id: customerId, role: 'customer' })

      const library = await call(() => admin.getUserLibrary(customerId))
      expect(library.sent).toEqual([`GET /admin/users/${customerId}/library`])
      expect(Object.keys(library.answer[0]!).sort()).toEqual([
        'amount',
        'authors',
        'book_id',
        'cover_image_url',
        'purchase_id',
        'purchased_at',
        'title',
      ])

      const online = await call(() => admin.getOnlineUsers())
      expect(online.sent).toEqual(['GET /admin/online'])
      expect(Object.keys(online.answer).sort()).toEqual(['count', 'users'])

      const sales = await call(() => admin.getSalesStats())
      expect(sales.sent).toEqual(['GET /admin/stats/sales'])
      expect(Object.keys(sales.answer).sort()).toEqual(['books', 'total_revenue', 'total_sales'])
      expectEach(sales.answer.books, shapes.SALES_ROW, 'sales rows')

      const purchases = await call(() => admin.getPurchases())
      expect(purchases.sent).toEqual(['GET /admin/purchases'])
      expect(Object.keys(purchases.answer).sort()).toEqual([
        'items',
        'limit',
        'page',
        'revenue_total',
        'total',
        'unique_buyers',
      ])
      expectEach(purchases.answer.items, shapes.PURCHASE_EVENT, 'purchase events')
    })

    it('manages books, taxonomies, people and packages', async () => {
      actAs('admin')
      const list = await call(() => admin.listBooks())
      expect(list.sent).toEqual(['GET /admin/books'])
      expect(Object.keys(list.answer).sort()).toEqual(['books', 'total'])
      expectEach(list.answer.books, shapes.BOOK, 'console book list')

      const created = await call(() =>
        admin.createBook({
          title: 'Contract book',
          price: 1000,
          preview_pages: 2,
          language: 'en',
          format: null,
          publication_date: null,
          edition: null,
          category_id: null,
          tag_ids: [],
          credits: { authors: ['Contract Author'] },
          description: null,
          published: false,
          featured: false,
          sale_mode: 'individual',
          physical_url: null,
        }),
      )
      expect(created.sent).toEqual(['POST /admin/books'])
      expectShape(created.answer, shapes.BOOK, 'new book')
      const bookId = created.answer.id

      const updated = await call(() => admin.updateBook(bookId, { title: 'Contract book 2' }))
      expect(updated.sent).toEqual([`PATCH /admin/books/${bookId}`])
      expectShape(updated.answer, shapes.BOOK, 'changed book')
      const fetched = await call(() => admin.getBook(bookId))
      expectShape(fetched.answer, shapes.BOOK, 'console book')
      expect(fetched.answer.pdf_path).toBeNull()

      const cover = await call(() => admin.uploadCover(bookId, new Blob([pngImage()], { type: 'image/png' })))
      expect(cover.sent).toEqual([`POST /admin/books/${bookId}/upload-cover`])
      expect(Object.keys(cover.answer).sort()).toEqual(['book', 'cover_image_url'])
      expectShape(cover.answer.book, shapes.BOOK, 'book after its cover')

      for (const [name, list, create, update, remove] of [
        [
          'categories',
          admin.listCategories,
          admin.createCategory,
          admin.updateCategory,
          admin.deleteCategory,
        ],
        ['tags', admin.listTags, admin.createTag, admin.updateTag, admin.deleteTag],
      ] as const) {
        expectEach(await list(), shapes.CATEGORY, name)
        const made = await create({ name: `Contract ${name}` })
        expectShape(made, shapes.CATEGORY, `new ${name}`)
        expect(await update(made.id, { name: `Contract ${name} 2` })).toEqual({ ok: true })
        expect(await remove(made.id)).toEqual({ ok: true })
      }
      expectEach(await admin.searchTags('', 5), shapes.NAMED, 'tag suggestions')

      const people = await call(() => admin.listPeople())
      expect(people.sent).toEqual(['GET /admin/people'])
      expect(Object.keys(people.answer).sort()).toEqual(['people', 'total'])
      expectEach(people.answer.people, shapes.PERSON, 'people')
      expectEach(await admin.searchPeople('Contract', 5), shapes.NAMED, 'people suggestions')

      const packageBody = {
        title: 'Contract package',
        description: null,
        price: 500,
        published: false,
        featured: false,
        category_id: null,
        book_ids: [bookId],
      }
      const made = await call(() => admin.createPackage(packageBody))
      expect(made.sent).toEqual(['POST /admin/packages'])
      expectShape(made.answer, shapes.PACKAGE, 'new package')
      const changed = await call(() => admin.updatePackage(made.answer.id, { ...packageBody, price: 600 }))
      expect(changed.sent).toEqual([`PATCH /admin/packages/${made.answer.id}`])
      expectShape(changed.answer, shapes.PACKAGE, 'changed package')
      const listed = await call(() => admin.listPackages())
      expectEach(listed.answer.packages, shapes.PACKAGE, 'console package list')
      expectShape(await admin.getPackage(made.answer.id), shapes.PACKAGE, 'console package')
      expect(await admin.deletePackage(made.answer.id)).toEqual({ ok: true })

      const removed = await call(() => admin.deleteBook(bookId))
      expect(removed.sent).toEqual([`DELETE /admin/books/${bookId}`])
      expect(removed.answer).toEqual({ ok: true })
    })
  })
})
