import { enableAutoUnmount, flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as booksApi from '@/api/books'
import * as cartApi from '@/api/cart'
import * as packagesApi from '@/api/packages'
import * as walletApi from '@/api/wallet'
import { installNativeHost, removeNativeHost } from '@/platform/testing'
import { mountScreen } from '@/testing/mount'
import { aBook, aPackage } from '@/testing/records'
import CartView from './CartView.vue'

vi.mock('@/api/cart', () => ({ checkout: vi.fn() }))
vi.mock('@/api/wallet', () => ({ getBalance: vi.fn() }))
vi.mock('@/api/books', () => ({ getMyLibrary: vi.fn(), getBook: vi.fn() }))
vi.mock('@/api/packages', () => ({ getPackage: vi.fn() }))

const checkout = vi.mocked(cartApi.checkout)
const getBalance = vi.mocked(walletApi.getBalance)
const getBook = vi.mocked(booksApi.getBook)

const saved = [
  { type: 'book', id: '1', title: 'Oral Surgery', price: 1_000_000, cover_image_url: '/media/1.jpg' },
  { type: 'package', id: '5', title: 'Endo set', price: '2000000', book_count: 3 },
]

async function openCart(balance: number, items: unknown[] = saved) {
  localStorage.setItem('quillmere_cart_7', JSON.stringify(items))
  getBalance.mockResolvedValue({ balance, currency: 'IRR' })
  const { wrapper } = await mountScreen(CartView, {
    path: '/cart',
    user: 'customer',
    attachTo: document.body,
  })
  return wrapper
}

const find = (testId: string) => document.querySelector(`[data-testid="${testId}"]`) as HTMLElement | null

beforeEach(() => {
  vi.resetAllMocks()
  localStorage.clear()
  vi.mocked(booksApi.getMyLibrary).mockResolvedValue({ books: [] })
  // The catalogue holds the saved items at the prices they were added at.
  getBook.mockResolvedValue(aBook({ id: '1', title: 'Oral Surgery', price: 1_000_000 }))
  vi.mocked(packagesApi.getPackage).mockResolvedValue(
    aPackage({ id: '5', title: 'Endo set', price: 2_000_000, book_count: 3 }),
  )
})

afterEach(() => {
  removeNativeHost()
  document.body.innerHTML = ''
})
// Registered after the clean-up, so it runs first: screens unmount before the page is cleared.
enableAutoUnmount(afterEach)

describe('CartView', () => {
  it('lists the saved basket with its total, balance and the amount still needed', async () => {
    const wrapper = await openCart(2_500_000)
    expect(wrapper.findAll('[data-testid="cart-item"]').map((row) => row.attributes('data-item'))).toEqual([
      'book:1',
      'package:5',
    ])
    expect(wrapper.get('[data-item="package:5"]').text()).toContain('Package · 3 books')
    expect(find('cart-total')?.textContent).toBe('3,000,000 Rial')
    expect(find('cart-balance')?.textContent).toBe('2,500,000 Rial')
    expect(find('cart-shortfall')?.textContent).toBe('500,000 Rial')

    find('cart-checkout')?.click()
    await flushPromises()
    await vi.waitFor(() => expect(find('charge-wallet-modal')).not.toBeNull())
    expect(document.querySelector('[role="dialog"]')?.textContent).toContain('500,000 Rial')
    expect(checkout).not.toHaveBeenCalled()
  })

  it('checks out after confirmation, then shows the count and fetches the balance and library again', async () => {
    await openCart(5_000_000)
    expect(find('cart-shortfall')).toBeNull()
    checkout.mockResolvedValue({
      success: true,
      purchased: [{ book_id: '1', amount: 1_000_000 }],
      skipped_owned: [],
      purchased_packages: [{ package_id: '5', title: 'Endo set', amount: 2_000_000, book_ids: [] }],
      skipped_packages: [],
      total_charged: 3_000_000,
      balance: 2_000_000,
    })
    getBalance.mockResolvedValue({ balance: 2_000_000, currency: 'IRR' })
    find('cart-checkout')?.click()
    await vi.waitFor(() =>
      expect(document.querySelector('[role="dialog"]')?.textContent).toContain(
        'Purchase 2 item(s) for 3,000,000 Rials from your wallet?',
      ),
    )
    find('confirm-button')?.click()
    await flushPromises()
    expect(checkout).toHaveBeenCalledWith({ book_ids: ['1'], package_ids: ['5'] })
    expect(find('cart-success')?.textContent?.trim()).toBe('Purchased 2 item(s)')
    expect(find('cart-empty')).not.toBeNull()
    expect(getBalance).toHaveBeenCalledTimes(2)
    expect(booksApi.getMyLibrary).toHaveBeenCalledTimes(1)
  })

  it('names a missing item by its title when the checkout is refused for it, and marks it', async () => {
    await openCart(5_000_000)
    checkout.mockRejectedValue(
      Object.assign(new Error('failed'), { response: { status: 404, data: { detail: 'Book 1 not found' } } }),
    )
    find('cart-checkout')?.click()
    await vi.waitFor(() => expect(find('confirm-button')).not.toBeNull())
    find('confirm-button')?.click()
    await flushPromises()
    expect(find('cart-error')?.textContent?.trim()).toBe('“Oral Surgery” is no longer available')
    expect(document.querySelectorAll('[data-testid="cart-item"]')).toHaveLength(2)
    expect(document.querySelector('[data-item="book:1"]')?.getAttribute('data-unavailable')).toBe('true')
    expect(find('cart-total')?.textContent).toBe('2,000,000 Rial')
  })

  it('shows prices changed since the items were added, and asks with the new total', async () => {
    getBook.mockResolvedValue(aBook({ id: '1', title: 'Oral Surgery', price: 1_500_000 }))
    await openCart(5_000_000)
    expect(find('cart-total')?.textContent).toBe('3,500,000 Rial')
    expect(find('cart-changed')?.textContent?.trim()).toBe(
      'Prices or availability in your basket have changed. The new total is 3,500,000 Rials.',
    )
    // The price moves again between the question and the answer: nothing is bought, the question comes back.
    find('cart-checkout')?.click()
    await vi.waitFor(() => expect(find('confirm-button')).not.toBeNull())
    getBook.mockResolvedValue(aBook({ id: '1', title: 'Oral Surgery', price: 1_800_000 }))
    find('confirm-button')?.click()
    await flushPromises()
    expect(checkout).not.toHaveBeenCalled()
    await vi.waitFor(() =>
      expect(document.querySelector('[role="dialog"]')?.textContent).toContain(
        'The new total is 3,800,000 Rials. Purchase 2 item(s) for 3,800,000 Rials from your wallet?',
      ),
    )
  })

  it.each([
    ['a message', { status: 503, data: { detail: 'Wallet is resting' } }, 'Wallet is resting'],
    ['no message', { status: 500, data: {} }, 'Could not load your balance'],
  ])(
    'a balance that fails to load (%s) is shown as such, nothing is needed from it, and Retry loads it',
    async (_case, response, text) => {
      getBalance.mockRejectedValueOnce(Object.assign(new Error('failed'), { response }))
      await openCart(2_500_000)
      expect(find('cart-balance-error')?.textContent).toBe(text)
      expect(find('cart-balance')).toBeNull()
      expect(find('cart-shortfall')).toBeNull()

      find('cart-balance-retry')?.click()
      await flushPromises()
      expect(find('cart-balance')?.textContent?.trim()).toBe('2,500,000 Rial')
      expect(find('cart-shortfall')?.textContent).toBe('500,000 Rial')
    },
  )

  it('inside the native host fetches the balance again when the window regains focus', async () => {
    installNativeHost()
    await openCart(0, [])
    expect(find('cart-empty')?.textContent).toContain('Your basket is empty')
    getBalance.mockClear()
    window.dispatchEvent(new Event('focus'))
    expect(getBalance).toHaveBeenCalledTimes(1)
  })
})
