import { enableAutoUnmount, flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as booksApi from '@/api/books'
import * as packagesApi from '@/api/packages'
import type { BookRecord } from '@/api/types'
import * as walletApi from '@/api/wallet'
import { mountScreen } from '@/testing/mount'
import { aBook, aPackage } from '@/testing/records'
import BookDetailView from './BookDetailView.vue'

vi.mock('@/api/books', () => ({ getBook: vi.fn(), getMyLibrary: vi.fn(), purchaseBook: vi.fn() }))
vi.mock('@/api/packages', () => ({ listPackages: vi.fn() }))
vi.mock('@/api/wallet', () => ({ getBalance: vi.fn() }))

const api = vi.mocked(booksApi)

const book = (fields: Partial<BookRecord> = {}) =>
  aBook({
    id: '12',
    title: 'Oral Surgery Handbook',
    description: 'Line one\nLine 3 < 5 & "more"',
    price: 2_000_000,
    page_count: 40,
    preview_pages: 8,
    language: 'English',
    cover_image_url: '/media/covers/12.jpg',
    credits: { authors: [{ id: '4', name: 'Dr. Reza Moradi' }] },
    authors: ['Dr. Reza Moradi'],
    ...fields,
  })

const find = (testId: string) => document.querySelector(`[data-testid="${testId}"]`) as HTMLElement | null

async function openBook(record: BookRecord | Error, options: { signedIn?: boolean; balance?: number } = {}) {
  if (record instanceof Error) api.getBook.mockRejectedValue(record)
  else api.getBook.mockResolvedValue(record)
  vi.mocked(walletApi.getBalance).mockResolvedValue({ balance: options.balance ?? 0, currency: 'IRR' })
  return mountScreen(BookDetailView, {
    path: '/books/12',
    route: '/books/:id',
    user: options.signedIn ? 'customer' : null,
    attachTo: document.body,
  })
}

/** Let a dialog loaded on first use arrive. */
async function settle() {
  await vi.dynamicImportSettled()
  await flushPromises()
}

function refusal(status: number, detail: unknown) {
  return Object.assign(new Error('refused'), { response: { status, data: { detail } } })
}

beforeEach(() => {
  vi.resetAllMocks()
  localStorage.clear()
  api.getMyLibrary.mockResolvedValue({ books: [] })
  vi.mocked(packagesApi.listPackages).mockResolvedValue({ packages: [] })
})

afterEach(() => {
  document.body.innerHTML = ''
})
// Registered after the clean-up, so it runs first: screens unmount before the page is cleared.
enableAutoUnmount(afterEach)

describe('BookDetailView for a guest', () => {
  it('offers the preview through sign-in and the two ways to buy', async () => {
    const { wrapper } = await openBook(book())
    expect(find('book-guest-hint')?.textContent).toContain('Sign in to preview the first 8 pages free')
    const href = (id: string) => wrapper.get(`[data-testid="${id}"]`).attributes('href')
    expect(href('book-preview')).toBe('/login?redirect=/reader/12')
    expect(href('book-sign-up')).toBe('/register?redirect=/books/12')
    expect(href('book-sign-in')).toBe('/login?redirect=/books/12')
    expect(find('book-add-to-basket')).toBeNull()
  })

  it('shows the details, escapes a plain description and keeps its lines', async () => {
    const { wrapper } = await openBook(book({ preview_pages: 0, category: { id: '3', name: 'Surgery' } }))
    expect(find('book-guest-hint')?.textContent).toContain('Create an account and charge your wallet')
    expect(wrapper.get('[data-testid="book-description"] .rich-description').element.innerHTML).toBe(
      'Line one<br>\nLine 3 &lt; 5 &amp; "more"',
    )
    expect(wrapper.get('[data-testid="credits-authors"] a').attributes('href')).toBe('/people/4')
    const facts = wrapper.get('[data-testid="book-facts"]').text()
    expect(facts).toContain('Digital')
    expect(facts).toContain('Book groupSurgery')
  })

  it('names an older free-text group when the book has no category', async () => {
    const { wrapper } = await openBook(book({ category: null, book_group: 'Implants' }))
    expect(wrapper.get('[data-testid="book-facts"]').text()).toContain('Book groupImplants')
  })

  it('shows only Preview and View package for a book sold in packages', async () => {
    vi.mocked(packagesApi.listPackages).mockResolvedValue({ packages: [aPackage({ id: 'p3' })] })
    const { wrapper } = await openBook(book({ sale_mode: 'package_only' }))
    expect(packagesApi.listPackages).toHaveBeenCalledWith({ bookId: '12' })
    const actions = wrapper.get('[data-testid="book-actions"]')
    expect(actions.findAll('a, button').map((element) => element.attributes('data-testid'))).toEqual([
      'book-preview',
      'book-view-package',
    ])
    expect(actions.get('[data-testid="book-view-package"]').attributes('href')).toBe('/packages/p3')
    expect(wrapper.get('[data-testid="book-price"]').text()).toContain('Purchase only through a package')
  })
})

describe('BookDetailView loading', () => {
  it('shows the failure with Retry and Back instead of loading forever, and retries', async () => {
    const { wrapper } = await openBook(refusal(404, 'Book not found'))
    expect(find('book-load-error')?.textContent).toContain('Book not found')
    expect(wrapper.findAll('[data-testid="back-button"]').length).toBe(2)
    api.getBook.mockResolvedValue(book())
    await wrapper.get('[data-testid="book-retry"]').trigger('click')
    await flushPromises()
    expect(find('book-title')?.textContent).toBe('Oral Surgery Handbook')
  })

  it('marks a book in the library as owned, with Read Now and a cover that opens the reader', async () => {
    api.getMyLibrary.mockResolvedValue({ books: [book()] })
    const { wrapper } = await openBook(book(), { signedIn: true })
    expect(wrapper.get('[data-testid="book-read-now"]').attributes('href')).toBe('/reader/12')
    expect(wrapper.get('[data-testid="book-cover"]').attributes('href')).toBe('/reader/12')
    expect(find('book-buy-now')).toBeNull()
  })
})

describe('BookDetailView buying', () => {
  it('opens the charge dialog, not the confirmation, when the balance is short', async () => {
    await openBook(book(), { signedIn: true, balance: 500_000 })
    find('book-buy-now')!.click()
    await settle()
    expect(find('charge-wallet-modal')).not.toBeNull()
    expect(find('charge-shortfall')?.textContent).toContain((1_500_000).toLocaleString())
    expect(find('confirm-button')).toBeNull()
  })

  it.each([
    [0, 'Get "Oral Surgery Handbook" for free?'],
    [2_000_000, `Buy "Oral Surgery Handbook" for ${(2_000_000).toLocaleString()} Rials?`],
  ])('asks before buying a book priced %s', async (price, question) => {
    await openBook(book({ price }), { signedIn: true, balance: 3_000_000 })
    find('book-buy-now')!.click()
    await settle()
    const dialog = document.querySelector('[role="dialog"]')!
    expect(dialog.textContent).toContain(question)
    expect(dialog.textContent).toContain('Wallet Balance')
  })

  it('shows why a purchase failed, and owns the book once one succeeds', async () => {
    await openBook(book(), { signedIn: true, balance: 3_000_000 })
    api.purchaseBook.mockRejectedValueOnce(refusal(409, 'Purchases are paused'))
    find('book-buy-now')!.click()
    await settle()
    find('confirm-button')!.click()
    await flushPromises()
    expect(find('book-message')?.textContent).toContain('Purchases are paused')

    api.purchaseBook.mockResolvedValueOnce({ success: true, amount: 2_000_000, balance: 1_000_000 })
    find('book-buy-now')!.click()
    await settle()
    find('confirm-button')!.click()
    await flushPromises()
    expect(find('book-read-now')).not.toBeNull()
    expect(walletApi.getBalance).toHaveBeenCalledTimes(2)
  })

  it("keeps a failed purchase's reason after an addition's message would have gone", async () => {
    const { wrapper } = await openBook(book(), { signedIn: true, balance: 3_000_000 })
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    try {
      await wrapper.get('[data-testid="book-add-to-basket"]').trigger('click')
      expect(find('book-message')?.textContent).toContain('Added to basket')
      api.purchaseBook.mockRejectedValueOnce(refusal(409, 'Purchases are paused'))
      find('book-buy-now')!.click()
      await settle()
      find('confirm-button')!.click()
      await flushPromises()
      vi.advanceTimersByTime(3000)
      await flushPromises()
      expect(find('book-message')?.textContent).toContain('Purchases are paused')
    } finally {
      vi.useRealTimers()
    }
  })

  it('adds to the basket once and then links to it', async () => {
    const { wrapper } = await openBook(book(), { signedIn: true })
    await wrapper.get('[data-testid="book-add-to-basket"]').trigger('click')
    await wrapper.get('[data-testid="book-add-to-basket"]').trigger('click')
    expect(JSON.parse(localStorage.getItem('quillmere_cart_7')!)).toHaveLength(1)
    expect(find('book-message')?.textContent).toContain('Added to basket')
  })
})
