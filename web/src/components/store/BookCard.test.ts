import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { BookRecord, PackageRecord } from '@/api/types'
import { mountScreen } from '@/testing/mount'
import { aBook, aPackage } from '@/testing/records'
import BookCard from './BookCard.vue'

const book = (fields: Partial<BookRecord> = {}) =>
  aBook({
    id: '12',
    title: 'Oral Surgery',
    price: 1_250_000,
    page_count: 320,
    cover_image_url: '/media/c.jpg',
    ...fields,
  })
const pack = (fields: Partial<PackageRecord> = {}) =>
  aPackage({ id: '4', title: 'Endo set', price: 0, book_count: 3, ...fields })

type CardProps = InstanceType<typeof BookCard>['$props']

// The card sits on a screen with a router, which its links need; the route itself does not matter.
const mountCard = (props: CardProps) => mountScreen(BookCard, { props })

const text = (wrapper: VueWrapper, testId: string) =>
  wrapper.find(`[data-testid="${testId}"]`).exists() ? wrapper.get(`[data-testid="${testId}"]`).text() : null

afterEach(() => vi.useRealTimers())

describe('BookCard', () => {
  it.each([
    [
      'a book for sale',
      { book: book() },
      {
        badge: null,
        owned: null,
        size: '320 pages',
        price: '1,250,000 Rial',
        action: 'Add to basket',
        href: null,
      },
    ],
    [
      'a free book without a page count',
      { book: book({ price: 0, page_count: undefined as unknown as number }) },
      { badge: 'Free', owned: null, size: '? pages', price: 'Free', action: 'Add to basket', href: null },
    ],
    [
      'a book in the basket',
      { book: book(), inCart: true },
      {
        badge: null,
        owned: null,
        size: '320 pages',
        price: '1,250,000 Rial',
        action: 'In basket',
        href: '/cart',
      },
    ],
    [
      'an owned book',
      { book: book(), owned: true, inCart: true },
      {
        badge: null,
        owned: 'Owned',
        size: '320 pages',
        price: '1,250,000 Rial',
        action: 'Read',
        href: '/reader/12',
      },
    ],
    [
      'a package',
      { book: pack(), itemType: 'package' },
      {
        badge: 'Package',
        owned: null,
        size: '3 books',
        price: 'Free',
        action: 'Add package to basket',
        href: null,
      },
    ],
    [
      'an owned package without a count',
      { book: pack({ book_count: undefined as unknown as number }), itemType: 'package', owned: true },
      {
        badge: 'Package',
        owned: 'Owned',
        size: '0 books',
        price: 'Free',
        action: 'Open',
        href: '/packages/4',
      },
    ],
  ] as Array<[string, CardProps, Record<string, string | null>]>)(
    'shows %s',
    async (_case, props, expected) => {
      const { wrapper } = await mountCard(props)
      const action = wrapper.get('[data-testid="card-action"]')
      expect({
        badge: text(wrapper, 'card-badge'),
        owned: text(wrapper, 'card-owned'),
        size: wrapper.get('p').text(),
        price: text(wrapper, 'card-price'),
        action: action.text(),
        href: action.attributes('href') ?? null,
      }).toEqual(expected)
    },
  )

  const everySize = (name: string) => ({
    cover_image_url: `/media/${name}.jpg`,
    cover_image_md: `/media/${name}-md.jpg`,
    cover_image_sm: `/media/${name}-sm.jpg`,
  })
  it.each([
    ['a book with every size', { book: book(everySize('b')) }, '/books/12', '/media/b-sm.jpg'],
    [
      'a package with every size',
      { book: pack(everySize('p')), itemType: 'package' },
      '/packages/4',
      '/media/p-sm.jpg',
    ],
    [
      'a package kept without the small copy',
      { book: pack({ cover_image_url: '/media/p.jpg' }), itemType: 'package' },
      '/packages/4',
      '/media/p.jpg',
    ],
    ['a package without a cover', { book: pack(), itemType: 'package' }, '/packages/4', null],
  ] as Array<[string, CardProps, string, string | null]>)(
    'links %s to its page and shows the small cover copy first',
    async (_case, props, href, cover) => {
      const { wrapper } = await mountCard(props)
      expect(wrapper.get('[data-testid="card-link"]').attributes('href')).toBe(href)
      const img = wrapper.find('img')
      expect(img.exists() ? new URL(img.attributes('src')!, 'http://x').pathname : null).toBe(cover)
    },
  )

  it.each([
    ['a tile below the fold', false, { loading: 'lazy', fetchpriority: 'auto' }],
    ['a first-row tile', true, { loading: 'eager', fetchpriority: 'high' }],
  ])(
    'fetches the cover of %s as its place asks, at the small copy size',
    async (_name, priority, expected) => {
      const img = (await mountCard({ book: book(), priority })).wrapper.get('img')
      expect({ loading: img.attributes('loading'), fetchpriority: img.attributes('fetchpriority') }).toEqual(
        expected,
      )
      expect([img.attributes('width'), img.attributes('height')]).toEqual(['200', '300'])
    },
  )

  it('adds once for two presses within 700 ms, and again after the lock ends', async () => {
    vi.useFakeTimers()
    const { wrapper } = await mountCard({ book: book() })
    const button = wrapper.get('[data-testid="card-action"]')
    await button.trigger('click')
    await button.trigger('click')
    expect(wrapper.emitted('add-to-cart')).toEqual([[book(), 'book']])
    expect(button.attributes('disabled')).toBeDefined()
    vi.advanceTimersByTime(700)
    await flushPromises()
    await button.trigger('click')
    expect(wrapper.emitted('add-to-cart')).toHaveLength(2)
  })
})
