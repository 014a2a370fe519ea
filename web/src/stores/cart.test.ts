import { beforeEach, describe, expect, it, vi } from 'vitest'
import * as booksApi from '@/api/books'
import * as cartApi from '@/api/cart'
import * as packagesApi from '@/api/packages'
import type { BookRecord, CheckoutAnswer, Id, PackageRecord } from '@/api/types'
import { setI18nLocale } from '@/plugins/i18n'
import { aBook, aPackage, aUser } from '@/testing/records'
import { freshPinia, signIn } from '@/testing/session'
import { useBooksStore } from './books'
import { CART_KEY_PREFIX, parseStoredCart, useCartStore, type CartItem } from './cart'

vi.mock('@/api/cart', () => ({ checkout: vi.fn() }))
vi.mock('@/api/books', () => ({ getBook: vi.fn(), getMyLibrary: vi.fn() }))
vi.mock('@/api/packages', () => ({ getPackage: vi.fn() }))
const checkout = vi.mocked(cartApi.checkout)
const getBook = vi.mocked(booksApi.getBook)
const getPackage = vi.mocked(packagesApi.getPackage)

const book = (id: string, fields: Partial<BookRecord> = {}) =>
  aBook({ id, cover_image_url: '/c.jpg', ...fields })
const pack = (id: string, fields: Partial<PackageRecord> = {}) =>
  aPackage({ id, title: `Pack ${id}`, book_count: 3, ...fields })

/** Sign the user with this id in, or sign out for null. */
const signInAs = (userId: Id | null) => signIn(userId === null ? null : aUser({ id: userId }))

function signedInCart(userId: Id = 7) {
  signInAs(userId)
  const cart = useCartStore()
  cart.initForUser()
  return cart
}

const stored = (userId: string | number) =>
  JSON.parse(localStorage.getItem(CART_KEY_PREFIX + userId) ?? 'null')
const failure = (status: number, data: unknown) =>
  Object.assign(new Error('failed'), { response: { status, data } })

beforeEach(() => {
  localStorage.clear()
  freshPinia()
  setI18nLocale('en')
  checkout.mockReset()
  getBook.mockReset()
  getPackage.mockReset()
})

describe('parseStoredCart', () => {
  const full: CartItem = {
    type: 'book',
    id: '1',
    title: '',
    price: 15_000,
    cover_image_sm: null,
    cover_image_url: null,
    book_count: 0,
  }

  it.each<[string, string | null, CartItem[]]>([
    ['nothing stored', null, []],
    ['unreadable JSON', '[{', []],
    ['a value that is not a list', '{"id":"1"}', []],
    ['a price stored as text', '[{"id":"1","price":"15000"}]', [full]],
    ['an entry without an id', '[{"title":"lost","price":5},{"id":"1","price":15000}]', [full]],
    [
      'an unknown type, a price that is not a number',
      '[{"id":"1","type":"pdf","price":"lots"}]',
      [{ ...full, price: 0 }],
    ],
    [
      'a package with its count',
      '[{"id":2,"type":"package","title":"P","price":9,"cover_image_url":"/p.jpg","book_count":"4"}]',
      [{ ...full, type: 'package', id: 2, title: 'P', price: 9, cover_image_url: '/p.jpg', book_count: 4 }],
    ],
  ])('reads %s', (_case, raw, items) => {
    expect(parseStoredCart(raw)).toEqual(items)
  })
})

describe('cart additions', () => {
  it.each([
    ['a guest', null, () => book('1'), {}, { ok: false, reason: 'auth' }, null],
    ['a book without an id', 7, () => book(''), {}, { ok: false, reason: 'invalid' }, null],
    [
      'a package-only book',
      7,
      () => book('1', { sale_mode: 'package_only' }),
      {},
      { ok: false, reason: 'package_only' },
      'This book is only available inside a package',
    ],
    [
      'a book marked owned',
      7,
      () => book('1'),
      { owned: true },
      { ok: false, reason: 'owned' },
      'You already own this book',
    ],
    [
      'a book in the library',
      7,
      () => book('lib'),
      {},
      { ok: false, reason: 'owned' },
      'You already own this book',
    ],
    [
      'a book already in the basket',
      7,
      () => book('in'),
      {},
      { ok: false, reason: 'duplicate' },
      'Already in your basket',
    ],
    ['a new book', 7, () => book('1', { sale_mode: 'individual' }), {}, { ok: true }, 'Added to basket'],
  ] as const)('add: %s', (_case, userId, make, options, outcome, message) => {
    signInAs(userId)
    useBooksStore().myLibrary = [book('lib')]
    const cart = useCartStore()
    cart.initForUser()
    if (userId !== null) cart.add(book('in'))
    const before = { count: cart.count, pulse: cart.pulseId }
    cart.lastMessage = null

    expect(cart.add(make(), options)).toEqual(outcome)
    expect(cart.lastMessage).toBe(message)
    expect(cart.count - before.count).toBe(outcome.ok ? 1 : 0)
    expect(cart.pulseId - before.pulse).toBe(outcome.ok ? 1 : 0)
  })

  it.each([
    ['a guest', null, () => pack('1'), {}, { ok: false, reason: 'auth' }, null],
    ['a package without an id', 7, () => pack(''), {}, { ok: false, reason: 'invalid' }, null],
    [
      'an owned package',
      7,
      () => pack('1'),
      { owned: true },
      { ok: false, reason: 'owned' },
      'You already own this package',
    ],
    [
      'the same package twice',
      7,
      () => pack('in'),
      {},
      { ok: false, reason: 'duplicate' },
      'Already in your basket',
    ],
    [
      'a package with the id of a book in the basket',
      7,
      () => pack('b'),
      {},
      { ok: true },
      'Added to basket',
    ],
  ] as const)('addPackage: %s', (_case, userId, make, options, outcome, message) => {
    signInAs(userId)
    const cart = useCartStore()
    cart.initForUser()
    if (userId !== null) {
      cart.addPackage(pack('in'))
      cart.add(book('b'))
    }
    cart.lastMessage = null
    expect(cart.addPackage(make(), options)).toEqual(outcome)
    expect(cart.lastMessage).toBe(message)
  })

  it('keeps the derived lists, total and membership by type', () => {
    const cart = signedInCart()
    cart.add(book('1', { price: 100_000 }))
    cart.addPackage(pack('1', { price: 250_000 }))
    cart.add(book('2', { price: 'x' as unknown as number }))
    expect([cart.count, cart.bookIds, cart.packageIds, cart.total]).toEqual([3, ['1', '2'], ['1'], 350_000])
    expect([cart.has('1'), cart.has('1', 'package'), cart.has('2', 'package')]).toEqual([true, true, false])

    cart.remove('1', 'package')
    expect(cart.packageIds).toEqual([])
    expect(cart.toggle(book('2'))).toEqual({ ok: true, added: false })
    expect(cart.lastMessage).toBe('Removed from basket')
    expect(cart.toggle(book('2'))).toEqual({ ok: true, added: true })
    cart.clear()
    expect(stored(7)).toEqual([])
  })
})

describe('cart persistence', () => {
  it('keeps each user their own basket across sign-outs', () => {
    const cart = signedInCart(7)
    cart.add(book('1'))
    expect(stored(7).map((item: CartItem) => item.id)).toEqual(['1'])

    signInAs(null)
    cart.initForUser()
    expect(cart.items).toEqual([])
    expect(stored(7)).toHaveLength(1)

    signInAs(8)
    cart.initForUser()
    cart.addPackage(pack('5'))
    signInAs(7)
    cart.initForUser()
    expect(cart.items.map((item) => `${item.type}:${item.id}`)).toEqual(['book:1'])
    expect(stored(8).map((item: CartItem) => item.id)).toEqual(['5'])
  })

  it("never adds to the previous user's basket before it is reloaded", () => {
    const cart = signedInCart(7)
    cart.add(book('1'))
    signInAs(8)
    cart.add(book('2'))
    expect([stored(7).length, stored(8).map((item: CartItem) => item.id)]).toEqual([1, ['2']])
  })
})

describe('cart checkout', () => {
  const answer = (fields: Partial<CheckoutAnswer>) => ({ success: true, ...fields }) as CheckoutAnswer

  it.each([
    [
      'an owned book skipped and a new package bought',
      answer({
        skipped_owned: ['1'],
        purchased_packages: [{ package_id: '9', title: 'P', amount: 1, book_ids: [] }],
      }),
      ['book:2'],
      1,
    ],
    [
      'books bought alone and through the package, counted once each',
      answer({
        purchased: [
          { book_id: '1', amount: 1 },
          { book_id: '2', amount: 0, package_id: '9' },
          { book_id: '2', amount: 0, package_id: '9' },
        ],
        purchased_packages: [{ package_id: '9', title: 'P', amount: 1, book_ids: ['2'] }],
      }),
      [],
      3,
    ],
    [
      'a package skipped as owned, nothing bought',
      answer({ skipped_packages: ['9'] }),
      ['book:1', 'book:2'],
      0,
    ],
    ['an answer without lists: everything stays', answer({}), ['book:1', 'book:2', 'package:9'], 0],
    [
      'ids compared exactly: a number does not match a text id',
      answer({ purchased: [{ book_id: 1, amount: 1 }] }),
      ['book:1', 'book:2', 'package:9'],
      1,
    ],
  ])('removes what was bought or skipped: %s', async (_case, reply, left, count) => {
    const cart = signedInCart()
    cart.add(book('1'))
    cart.add(book('2'))
    cart.addPackage(pack('9'))
    checkout.mockResolvedValueOnce(reply)

    expect(await cart.checkout()).toBe(reply)
    expect(checkout).toHaveBeenCalledWith({ book_ids: ['1', '2'], package_ids: ['9'] })
    expect(cart.items.map((item) => `${item.type}:${item.id}`)).toEqual(left)
    expect(stored(7).length).toBe(left.length)
    expect(cart.lastMessage).toBe(`Purchased ${count} item(s)`)
    expect([cart.loading, cart.error]).toEqual([false, null])
  })

  it.each([
    [
      'too little balance',
      failure(402, { detail: 'Insufficient wallet balance' }),
      { insufficient: true },
      'Insufficient wallet balance',
    ],
    [
      'a refusal with a text',
      failure(400, { detail: '"X" is only available inside a package' }),
      null,
      '"X" is only available inside a package',
    ],
    ['a refusal with an object', failure(409, { detail: { code: 'x' } }), null, 'Checkout failed'],
    ['no connection', new Error('Network Error'), null, 'Checkout failed'],
  ])('keeps the basket on %s', async (_case, error, result, message) => {
    const cart = signedInCart()
    cart.add(book('1'))
    checkout.mockRejectedValueOnce(error)
    expect(await cart.checkout()).toEqual(result)
    expect([cart.count, cart.error, cart.loading]).toEqual([1, message, false])
  })

  it('asks nothing of the service for an empty basket', async () => {
    const cart = signedInCart()
    expect(await cart.checkout()).toBeNull()
    expect([cart.error, cart.loading, checkout.mock.calls.length]).toEqual(['Your basket is empty', false, 0])
  })
})

describe('cart against the catalogue', () => {
  /** A basket of book 1 (1,000,000) and package 9 (2,000,000), as added earlier. */
  function basketOfTwo() {
    const cart = signedInCart()
    cart.add(book('1', { title: 'Atlas', price: 1_000_000 }))
    cart.addPackage(pack('9', { price: 2_000_000 }))
    return cart
  }
  const keys = (cart: ReturnType<typeof useCartStore>) => cart.items.map((item) => `${item.type}:${item.id}`)

  it.each<[string, () => void, 'same' | 'changed', string[], number, string[]]>([
    ['nothing changed', () => {}, 'same', ['book:1', 'package:9'], 3_000_000, []],
    [
      'a price raised since it was added',
      () => getBook.mockResolvedValue(book('1', { title: 'Atlas', price: 1_400_000 })),
      'changed',
      ['book:1', 'package:9'],
      3_400_000,
      [],
    ],
    [
      'a book withdrawn from the store',
      () => getBook.mockRejectedValue(failure(404, { detail: 'Book not found' })),
      'changed',
      ['book:1', 'package:9'],
      2_000_000,
      ['book:1'],
    ],
    [
      'a book now sold only in packages',
      () => getBook.mockResolvedValue(book('1', { price: 1_000_000, sale_mode: 'package_only' })),
      'changed',
      ['book:1', 'package:9'],
      2_000_000,
      ['book:1'],
    ],
    [
      'a package bought elsewhere meanwhile',
      () => getPackage.mockResolvedValue(pack('9', { price: 2_000_000, owned: true })),
      'changed',
      ['book:1'],
      1_000_000,
      [],
    ],
  ])('looks every item up again: %s', async (_case, arrange, outcome, left, total, unavailable) => {
    const cart = basketOfTwo()
    getBook.mockResolvedValue(book('1', { title: 'Atlas', price: 1_000_000 }))
    getPackage.mockResolvedValue(pack('9', { price: 2_000_000 }))
    arrange()
    expect(await cart.refreshItems()).toBe(outcome)
    expect([keys(cart), cart.total]).toEqual([left, total])
    expect(cart.items.filter((item) => cart.isUnavailable(item)).map((item) => item.id)).toEqual(
      unavailable.map((key) => key.split(':')[1]),
    )
    expect(stored(7).map((item: CartItem) => item.price)).toEqual(cart.items.map((item) => item.price))
  })

  it('changes nothing when an item cannot be looked up, and says why', async () => {
    const cart = basketOfTwo()
    getBook.mockResolvedValue(book('1', { price: 5 }))
    getPackage.mockRejectedValue(new Error('Network Error'))
    expect(await cart.refreshItems()).toEqual({
      failure: 'Could not check your basket against the store. Try again.',
    })
    expect(cart.items.map((item) => item.price)).toEqual([1_000_000, 2_000_000])
  })

  it('checks out only what can be bought, and names a missing item by its title', async () => {
    const cart = basketOfTwo()
    cart.add(book('2', { title: 'Gone Book', price: 500_000 }))
    cart.markUnavailable({ type: 'book', id: '1' })
    checkout.mockRejectedValueOnce(failure(404, { detail: 'Book 2 not found' }))
    expect(await cart.checkout()).toBeNull()
    expect(checkout).toHaveBeenCalledWith({ book_ids: ['2'], package_ids: ['9'] })
    expect(cart.error).toBe('“Gone Book” is no longer available')
    expect(cart.items.filter((item) => cart.isUnavailable(item)).map((item) => item.id)).toEqual(['1', '2'])

    cart.remove('2')
    expect([cart.isUnavailable({ type: 'book', id: '2' }), cart.total]).toEqual([false, 2_000_000])
  })
})
