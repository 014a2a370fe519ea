import { beforeEach, describe, expect, it } from 'vitest'
import { fakeService, type FakeAnswer } from '@/api/testing'
import { mountScreen } from '@/testing/mount'
import { aSalesRow } from '@/testing/records'
import AdminSalesView from './AdminSalesView.vue'

const row = (title: string, sales_count: number, revenue: number) =>
  aSalesRow({ book_id: title, title, sales_count, revenue })

async function open(answer: FakeAnswer) {
  const service = fakeService({ 'GET /admin/stats/sales': answer })
  const { wrapper } = await mountScreen(AdminSalesView)
  return { wrapper, requests: () => service.calls.length }
}

const texts = (wrapper: Awaited<ReturnType<typeof open>>['wrapper'], id: string) =>
  wrapper.findAll(`[data-testid="${id}"]`).map((node) => node.text())

describe('the sales report', () => {
  beforeEach(() => document.body.replaceChildren())

  it('shows the leaderboard, then the chart by sales and by revenue, without asking again', async () => {
    const books = [row('Atlas', 5, 100), row('Surgery', 3, 400), row('Draft', 0, 0)]
    const { wrapper, requests } = await open({ data: { books, total_sales: 8, total_revenue: 500 } })
    expect(texts(wrapper, 'summary-books-listed')[0]).toContain('3')
    expect(texts(wrapper, 'sales-title')).toEqual(['Atlas', 'Surgery'])

    await wrapper.get('[data-testid="switch-chart"]').trigger('click')
    expect(texts(wrapper, 'chart-title')).toEqual(['Atlas', 'Surgery'])
    expect(wrapper.findAll('[data-testid="chart-bar"]').map((bar) => bar.attributes('style'))).toEqual([
      'width: 100%;',
      'width: 60%;',
    ])
    await wrapper.get('[data-testid="switch-revenue"]').trigger('click')
    expect(texts(wrapper, 'chart-title')).toEqual(['Surgery', 'Atlas'])
    expect(texts(wrapper, 'chart-value')[0]).toBe(`${(400).toLocaleString()} Rial`)
    await wrapper.get('[data-testid="switch-list"]').trigger('click')
    expect(requests()).toBe(1)
  })

  it('with no book sold shows the empty text, and a failure its text', async () => {
    const empty = await open({ data: { books: [row('Draft', 0, 0)], total_sales: 0, total_revenue: 0 } })
    expect(empty.wrapper.text()).toContain('No book sales yet')
    const failed = await open({ status: 500, data: {} })
    expect(failed.wrapper.get('[data-testid="error-banner"]').text()).toBe('Failed to load sales stats')
    expect(failed.wrapper.text()).toContain('No book sales yet')
  })
})
