import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { fakeService, type FakeAnswer } from '@/api/testing'
import { setI18nLocale } from '@/plugins/i18n'
import { aPurchaseEvent } from '@/testing/records'
import { freshPinia } from '@/testing/session'
import { usePurchaseReport } from './usePurchaseReport'

/** The purchase list answering with `answer(params)`; yields a reader of the queries asked so far. */
function purchaseList(answer: (params: Record<string, unknown>) => FakeAnswer) {
  const service = fakeService({
    'GET /admin/purchases': ({ params }) => answer(params as Record<string, unknown>),
  })
  return () => service.requests.map((request) => request.params)
}

const page = (total: number, pageNumber: number) => ({
  data: {
    items: [aPurchaseEvent({ id: String(pageNumber), amount: 0 })],
    total,
    revenue_total: 10,
    unique_buyers: 2,
    page: pageNumber,
  },
})

function report() {
  return effectScope().run(() => usePurchaseReport())!
}

beforeEach(() => {
  setI18nLocale('en')
  freshPinia()
})
afterEach(() => vi.useRealTimers())

describe('the purchase report', () => {
  it('finds a buyer by the number as the console shows it', async () => {
    vi.useFakeTimers()
    const queries = purchaseList(() => page(1, 1))
    const purchases = report()
    purchases.search.value = '0912 555'
    await vi.advanceTimersByTimeAsync(300)
    expect(queries().at(-1)).toEqual({ type: 'all', page: 1, limit: 50, q: '912555' })
  })

  it('pages within 1 … pages, and takes the page the answer names', async () => {
    const queries = purchaseList((params) => page(120, params.page === 2 ? 3 : Number(params.page)))
    const purchases = report()
    await purchases.load()
    expect(queries()[0]).toEqual({ type: 'all', page: 1, limit: 50 })
    purchases.goTo(0)
    expect(queries()).toHaveLength(1)
    purchases.goTo(2)
    await vi.waitFor(() => expect(purchases.loading.value).toBe(false))
    expect(purchases.page.value).toBe(3) // the answer's page wins
    expect(purchases.range.value).toEqual({ pages: 3, from: 101, to: 120 })
    purchases.goTo(4)
    expect(queries()).toHaveLength(2)
  })

  it('a new filter starts again at page 1; the filter in force sends nothing', async () => {
    const queries = purchaseList((params) => page(500, Number(params.page)))
    const purchases = report()
    purchases.page.value = 4
    await purchases.load()
    purchases.choose('all')
    expect(queries()).toHaveLength(1)
    purchases.choose('paid')
    await vi.waitFor(() => expect(queries()).toHaveLength(2))
    expect(queries()[1]).toEqual({ type: 'paid', page: 1, limit: 50 })
  })

  it('searches 300 ms after the last keystroke, trimmed, from page 1', async () => {
    vi.useFakeTimers()
    const queries = purchaseList((params) => page(10, Number(params.page)))
    const purchases = report()
    purchases.page.value = 2
    purchases.search.value = ' Sar'
    await vi.advanceTimersByTimeAsync(200)
    purchases.search.value = ' Sara '
    await vi.advanceTimersByTimeAsync(299)
    expect(queries()).toHaveLength(0)
    await vi.advanceTimersByTimeAsync(1)
    expect(queries()).toEqual([{ type: 'all', page: 1, limit: 50, q: 'Sara' }])
  })

  it.each([
    [{ status: 500, data: { detail: 'Report unavailable' } }, 'Report unavailable'],
    [{ networkError: true }, 'Network Error'],
  ])('a failure (%j) empties the page and figures and shows %j', async (failure, text) => {
    let fail = false
    purchaseList(() => (fail ? failure : page(70, 1)))
    const purchases = report()
    await purchases.load()
    fail = true
    await purchases.load()
    expect(purchases.error.value).toBe(text)
    expect([
      purchases.items.value,
      purchases.total.value,
      purchases.revenueTotal.value,
      purchases.uniqueBuyers.value,
    ]).toEqual([[], 0, 0, 0])
    expect(purchases.range.value).toEqual({ pages: 1, from: 0, to: 0 })
  })
})
