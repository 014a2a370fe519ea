import { beforeEach, describe, expect, it, vi } from 'vitest'
import * as booksApi from '@/api/books'
import * as cartApi from '@/api/cart'
import * as packagesApi from '@/api/packages'
import type { CheckoutAnswer } from '@/api/types'
import * as walletApi from '@/api/wallet'
import { setI18nLocale } from '@/plugins/i18n'
import { aBook, aPackage } from '@/testing/records'
import { freshPinia, signIn } from '@/testing/session'
import { useCartStore } from '@/stores/cart'
import { useWalletStore } from '@/stores/wallet'
import { usePurchase, type PurchaseTarget } from './usePurchase'

vi.mock('@/api/books', () => ({ purchaseBook: vi.fn(), getMyLibrary: vi.fn(), getBook: vi.fn() }))
vi.mock('@/api/packages', () => ({ purchasePackage: vi.fn(), getPackage: vi.fn() }))
vi.mock('@/api/cart', () => ({ checkout: vi.fn() }))
vi.mock('@/api/wallet', () => ({ getBalance: vi.fn() }))

const book: PurchaseTarget = { type: 'book', id: '12', price: 2_000_000 }
const bookInBasket: PurchaseTarget = { type: 'book', id: '1', price: 1_000_000 }
const pack: PurchaseTarget = { type: 'package', id: '5', price: 6_000_000 }
const basket: PurchaseTarget = { type: 'basket' }

/** Every call to the service, in order, with its argument. */
let calls: string[] = []
let balanceAnswer = 0
/** Today's catalogue prices of the basket's book 1 and package 5. */
let prices: Record<string, number> = {}
const lookups = () =>
  calls.filter((call) => call.startsWith('get') && call !== 'getBalance' && call !== 'getMyLibrary')

function refusal(status: number, detail: unknown) {
  return Object.assign(new Error('refused'), { response: { status, data: { detail } } })
}

const bought: CheckoutAnswer = {
  success: true,
  purchased: [{ book_id: '1', amount: 1_000_000 }],
  skipped_owned: [],
  purchased_packages: [{ package_id: '5', title: 'Endo set', amount: 2_000_000, book_ids: [] }],
  skipped_packages: [],
  total_charged: 3_000_000,
  balance: 0,
}

/** A purchase for a signed-in user holding `balance` (null: not loaded yet), with a basket of a book and a package. */
function setUp(target: PurchaseTarget, balance: number | null) {
  signIn('customer')
  localStorage.setItem(
    'quillmere_cart_7',
    JSON.stringify([
      { type: 'book', id: '1', title: 'Oral Surgery', price: 1_000_000 },
      { type: 'package', id: '5', title: 'Endo set', price: 2_000_000 },
    ]),
  )
  useCartStore().initForUser()
  useWalletStore().balance = balance
  balanceAnswer = balance ?? 0
  const onBought = vi.fn(() => calls.push('bought'))
  return { purchase: usePurchase(target, { onBought }), onBought }
}

beforeEach(() => {
  freshPinia()
  setI18nLocale('en')
  localStorage.clear()
  vi.resetAllMocks()
  calls = []
  prices = { '1': 1_000_000, '5': 2_000_000 }
  vi.mocked(booksApi.getBook).mockImplementation(async (id) => {
    calls.push(`getBook ${id}`)
    return aBook({ id, title: 'Oral Surgery', price: prices[id] })
  })
  vi.mocked(packagesApi.getPackage).mockImplementation(async (id) => {
    calls.push(`getPackage ${id}`)
    return aPackage({ id, title: 'Endo set', price: prices[id] })
  })
  vi.mocked(booksApi.purchaseBook).mockImplementation(async (id) => {
    calls.push(`purchaseBook ${id}`)
    return { success: true, amount: 0, balance: 0 }
  })
  vi.mocked(packagesApi.purchasePackage).mockImplementation(async (id) => {
    calls.push(`purchasePackage ${id}`)
    return { success: true, amount: 0, balance: 0 }
  })
  vi.mocked(cartApi.checkout).mockImplementation(async () => {
    calls.push('checkout')
    return bought
  })
  vi.mocked(booksApi.getMyLibrary).mockImplementation(async () => {
    calls.push('getMyLibrary')
    return { books: [] }
  })
  vi.mocked(walletApi.getBalance).mockImplementation(async () => {
    calls.push('getBalance')
    return { balance: balanceAnswer, currency: 'IRR' }
  })
})

describe('usePurchase', () => {
  it.each([
    [book, [], ['purchaseBook 12', 'getMyLibrary', 'bought', 'getBalance'], null],
    [
      pack,
      [],
      ['getBalance', 'purchasePackage 5', 'bought', 'getBalance', 'getMyLibrary'],
      'Package purchased',
    ],
    [
      basket,
      ['getBook 1', 'getPackage 5'],
      ['getBook 1', 'getPackage 5', 'checkout', 'bought', 'getBalance', 'getMyLibrary'],
      'Purchased 2 item(s)',
    ],
  ])(
    'with enough balance asks to confirm a %j, then buys and fetches again',
    async (target, asking, order, text) => {
      const { purchase } = setUp(target, 10_000_000)
      await purchase.start()
      expect([purchase.confirming.value, purchase.charging.value]).toEqual([true, false])
      expect(calls).toEqual(asking)

      calls = []
      await expect(purchase.confirm()).resolves.toBe('bought')
      expect(calls).toEqual(order)
      expect([purchase.message.value, purchase.failed.value, purchase.purchasing.value]).toEqual([
        text,
        false,
        false,
      ])
    },
  )

  it.each([
    [pack, ['1']],
    [bookInBasket, ['5']],
  ])('takes a bought %j out of the basket', async (target, left) => {
    const { purchase } = setUp(target, 10_000_000)
    await purchase.confirm()
    expect(useCartStore().items.map((item) => item.id)).toEqual(left)
  })

  it.each([
    [book, 500_000, 2_000_000],
    [basket, 2_500_000, 3_000_000],
  ])('with too little balance sends a %j to charging %s short of %s', async (target, balance, amount) => {
    const { purchase } = setUp(target, balance)
    await purchase.start()
    expect([purchase.charging.value, purchase.confirming.value, purchase.amount.value]).toEqual([
      true,
      false,
      amount,
    ])
    expect(calls).not.toContain('getBalance')
  })

  it.each([
    ['loads it first and compares that', { balance: 500_000, currency: 'IRR' }, 'charge'],
    ['says why and asks nothing', refusal(503, 'Wallet is resting'), 'Wallet is resting'],
  ])('with a balance never loaded, Buy now %s', async (_case, answer, expected) => {
    const { purchase } = setUp(book, null)
    if (answer instanceof Error) vi.mocked(walletApi.getBalance).mockRejectedValue(answer)
    else vi.mocked(walletApi.getBalance).mockResolvedValue(answer)
    await purchase.start()
    expect(purchase.confirming.value).toBe(false)
    if (expected === 'charge') expect(purchase.charging.value).toBe(true)
    else
      expect([purchase.charging.value, purchase.message.value, purchase.failed.value]).toEqual([
        false,
        expected,
        true,
      ])
  })

  it('checks a fresh balance for a package after the confirmation and charges instead of buying', async () => {
    const { purchase, onBought } = setUp(pack, 10_000_000)
    await purchase.start()
    balanceAnswer = 1_000_000
    await expect(purchase.confirm()).resolves.toBe('charge')
    expect(calls).toEqual(['getBalance'])
    expect([purchase.charging.value, purchase.amount.value]).toEqual([true, 6_000_000])
    expect(onBought).not.toHaveBeenCalled()
  })

  it('asks again with the new total when a price changed after the question, and buys only then', async () => {
    const { purchase } = setUp(basket, 10_000_000)
    await purchase.start()
    expect([purchase.confirming.value, purchase.changed.value]).toEqual([true, false])
    prices['1'] = 1_500_000
    purchase.confirming.value = false
    await expect(purchase.confirm()).resolves.toBe('changed')
    expect(calls).not.toContain('checkout')
    expect([purchase.confirming.value, purchase.changed.value, purchase.amount.value]).toEqual([
      true,
      true,
      3_500_000,
    ])
    await expect(purchase.confirm()).resolves.toBe('bought')
    expect(calls.filter((call) => call === 'checkout')).toHaveLength(1)
  })

  it('a basket that cannot be checked against the store is not offered for checkout', async () => {
    vi.mocked(booksApi.getBook).mockRejectedValue(new Error('Network Error'))
    const { purchase } = setUp(basket, 10_000_000)
    await purchase.start()
    expect([purchase.confirming.value, purchase.failed.value]).toEqual([false, true])
    expect(purchase.message.value).toBe('Could not check your basket against the store. Try again.')
    expect(lookups()).toEqual(['getPackage 5'])
  })

  it.each([
    [pack, packagesApi.purchasePackage],
    [basket, cartApi.checkout],
  ])('answers a 402 for a %j with the charge dialog', async (target, call) => {
    vi.mocked(call).mockRejectedValue(refusal(402, 'Insufficient balance'))
    const { purchase, onBought } = setUp(target, 10_000_000)
    await expect(purchase.confirm()).resolves.toBe('charge')
    expect(purchase.charging.value).toBe(true)
    expect(onBought).not.toHaveBeenCalled()
    expect(calls).not.toContain('getMyLibrary')
  })

  it.each([
    [book, booksApi.purchaseBook, refusal(409, 'Purchases are paused'), 'Purchases are paused'],
    [book, booksApi.purchaseBook, refusal(500, { code: 'x' }), 'Purchase failed'],
    [pack, packagesApi.purchasePackage, refusal(409, 'Package already owned'), 'Package already owned'],
    [pack, packagesApi.purchasePackage, refusal(500, { code: 'x' }), 'Could not purchase package'],
    [basket, cartApi.checkout, refusal(404, 'Book 1 not found'), '“Oral Surgery” is no longer available'],
    [basket, cartApi.checkout, refusal(404, 'Book 99 not found'), 'Book 99 not found'],
    [basket, cartApi.checkout, refusal(500, { code: 'x' }), 'Checkout failed'],
  ])('shows why a %j could not be bought and refreshes nothing', async (target, call, failure, text) => {
    vi.mocked(call).mockRejectedValue(failure)
    const { purchase, onBought } = setUp(target, 10_000_000)
    const before = useCartStore().items.length
    await expect(purchase.confirm()).resolves.toBe('failed')
    expect([purchase.message.value, purchase.failed.value, purchase.charging.value]).toEqual([
      text,
      true,
      false,
    ])
    expect(onBought).not.toHaveBeenCalled()
    expect(calls.filter((entry) => entry === 'getMyLibrary')).toEqual([])
    expect(calls.filter((entry) => entry === 'getBalance').length).toBe(target === pack ? 1 : 0)
    expect(useCartStore().items.length).toBe(before)
  })

  it('ignores a second confirmation while one runs, and the next start clears the last message', async () => {
    const { purchase } = setUp(pack, 10_000_000)
    const first = purchase.confirm()
    await expect(purchase.confirm()).resolves.toBe('busy')
    await first
    expect(calls.filter((entry) => entry.startsWith('purchasePackage'))).toHaveLength(1)
    await purchase.start()
    expect([purchase.message.value, purchase.failed.value]).toEqual([null, false])
  })
})
