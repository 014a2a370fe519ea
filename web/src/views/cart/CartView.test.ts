import { enableAutoUnmount, flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as booksApi from '@/api/books'
import * as cartApi from '@/api/cart'
import * as walletApi from '@/api/wallet'
import { installNativeHost, removeNativeHost } from '@/platform/testing'
import { mountScreen } from '@/testing/mount'
import CartView from './CartView.vue'

vi.mock('@/api/cart', () => ({ checkout: vi.fn() }))
vi.mock('@/api/wallet', () => ({ getBalance: vi.fn() }))
vi.mock('@/api/books', () => ({ getMyLibrary: vi.fn() }))

const checkout = vi.mocked(cartApi.checkout)
const getBalance = vi.mocked(walletApi.getBalance)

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

  it('shows a refused checkout under the summary and keeps the basket', async () => {
    await openCart(5_000_000)
    checkout.mockRejectedValue(
      Object.assign(new Error('failed'), { response: { status: 404, data: { detail: 'Book 1 not found' } } }),
    )
    find('cart-checkout')?.click()
    await vi.waitFor(() => expect(find('confirm-button')).not.toBeNull())
    find('confirm-button')?.click()
    await flushPromises()
    expect(find('cart-error')?.textContent?.trim()).toBe('Book 1 not found')
    expect(document.querySelectorAll('[data-testid="cart-item"]')).toHaveLength(2)
  })

  it('inside the native host fetches the balance again when the window regains focus', async () => {
    installNativeHost()
    await openCart(0, [])
    expect(find('cart-empty')?.textContent).toContain('Your basket is empty')
    getBalance.mockClear()
    window.dispatchEvent(new Event('focus'))
    expect(getBalance).toHaveBeenCalledTimes(1)
  })
})
