import { enableAutoUnmount, flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as booksApi from '@/api/books'
import * as packagesApi from '@/api/packages'
import type { PackageRecord } from '@/api/types'
import * as walletApi from '@/api/wallet'
import { mountScreen } from '@/testing/mount'
import { aBook, aPackage } from '@/testing/records'
import PackageDetailView from './PackageDetailView.vue'

vi.mock('@/api/books', () => ({ getMyLibrary: vi.fn() }))
vi.mock('@/api/packages', () => ({ getPackage: vi.fn(), purchasePackage: vi.fn() }))
vi.mock('@/api/wallet', () => ({ getBalance: vi.fn() }))

const api = vi.mocked(packagesApi)

const pack = (fields: Partial<PackageRecord> = {}) =>
  aPackage({
    id: '5',
    title: 'Restorative Essentials',
    description: '',
    price: 6_000_000,
    book_count: 3,
    book_ids: ['1', '2', '7'],
    featured: true,
    owned: false,
    books: ['1', '2', '7'].map((id) => aBook({ id })),
    ...fields,
  })

const find = (testId: string) => document.querySelector(`[data-testid="${testId}"]`) as HTMLElement | null

async function openPackage(
  record: PackageRecord | Error,
  options: { signedIn?: boolean; balance?: number } = {},
) {
  if (record instanceof Error) api.getPackage.mockRejectedValue(record)
  else api.getPackage.mockResolvedValue(record)
  vi.mocked(walletApi.getBalance).mockResolvedValue({ balance: options.balance ?? 0, currency: 'IRR' })
  return mountScreen(PackageDetailView, {
    path: '/packages/5',
    route: '/packages/:id',
    user: options.signedIn ? 'customer' : null,
    attachTo: document.body,
  })
}

async function buyAndConfirm() {
  find('package-buy')!.click()
  await vi.dynamicImportSettled()
  await flushPromises()
  find('confirm-button')!.click()
  await flushPromises()
}

function refusal(status: number, detail: unknown) {
  return Object.assign(new Error('refused'), { response: { status, data: { detail } } })
}

beforeEach(() => {
  vi.resetAllMocks()
  localStorage.clear()
  vi.mocked(booksApi.getMyLibrary).mockResolvedValue({ books: [] })
})

afterEach(() => {
  document.body.innerHTML = ''
})
// Registered after the clean-up, so it runs first: screens unmount before the page is cleared.
enableAutoUnmount(afterEach)

describe('PackageDetailView', () => {
  it.each([
    [{ book_count: 3 }, '3 books'],
    [{ book_count: undefined as unknown as number }, '3 books'],
    [{ book_count: undefined as unknown as number, books: undefined }, '0 books'],
  ])('counts the books of %j as "%s"', async (fields, text) => {
    await openPackage(pack(fields))
    expect(find('package-book-count')?.textContent?.trim()).toBe(text)
  })

  it('shows the books, and for a guest the ways to sign in with the way back', async () => {
    const { wrapper } = await openPackage(pack())
    expect(
      wrapper.findAll('[data-testid="package-book"] a[dir="auto"]').map((link) => link.attributes('href')),
    ).toEqual(['/books/1', '/books/2', '/books/7'])
    expect(wrapper.get('[data-testid="package-sign-in"]').attributes('href')).toBe(
      '/login?redirect=/packages/5',
    )
    expect(wrapper.get('[data-testid="package-sign-up"]').attributes('href')).toBe(
      '/register?redirect=/packages/5',
    )
  })

  it.each([
    ['a missing package', refusal(404, 'Package not found'), 'Package not found'],
    ['no connection', new Error('Network Error'), 'Failed to load package'],
  ])('%s shows why, with Retry and the way back, and Retry loads it', async (_case, failure, text) => {
    api.getPackage.mockRejectedValueOnce(failure)
    await openPackage(pack())
    expect(find('package-load-error')?.textContent).toContain(text)
    expect(document.body.textContent).not.toContain('No packages available yet')
    expect(find('package-load-error')?.querySelector('a')?.getAttribute('href')).toBe('/books')

    find('package-retry')!.click()
    await flushPromises()
    expect(find('package-load-error')).toBeNull()
    expect(find('package-title')?.textContent?.trim()).toBe('Restorative Essentials')
  })

  it('buying a package in the basket takes it out and marks it owned', async () => {
    localStorage.setItem(
      'quillmere_cart_7',
      JSON.stringify([{ type: 'package', id: '5', title: 'R', price: 6_000_000 }]),
    )
    api.purchasePackage.mockResolvedValue({ success: true, amount: 6_000_000, balance: 1_000_000 })
    await openPackage(pack(), { signedIn: true, balance: 7_000_000 })
    expect(find('package-in-basket')).not.toBeNull()
    await buyAndConfirm()
    expect(api.purchasePackage).toHaveBeenCalledWith('5')
    expect(JSON.parse(localStorage.getItem('quillmere_cart_7')!)).toEqual([])
    expect(find('package-owned')).not.toBeNull()
    expect(find('package-message')?.textContent).toContain('Package purchased')
    expect(booksApi.getMyLibrary).toHaveBeenCalled()
  })

  it.each([
    ['a short balance', 1_000_000, null],
    ['a 402 answer', 7_000_000, refusal(402, 'Insufficient balance')],
  ])('%s opens the charge dialog instead of buying', async (_, balance, failure) => {
    if (failure) api.purchasePackage.mockRejectedValue(failure)
    await openPackage(pack(), { signedIn: true, balance })
    await buyAndConfirm()
    expect(find('charge-wallet-modal')).not.toBeNull()
    expect(find('package-owned')).toBeNull()
  })

  it.each([
    [refusal(409, 'Package already owned'), 'Package already owned'],
    [refusal(500, { code: 'x' }), 'Could not purchase package'],
  ])('a failed purchase says why', async (failure, text) => {
    api.purchasePackage.mockRejectedValue(failure)
    await openPackage(pack(), { signedIn: true, balance: 7_000_000 })
    await buyAndConfirm()
    expect(find('package-message')?.textContent).toContain(text)
  })
})
