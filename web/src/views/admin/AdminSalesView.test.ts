import { flushPromises, mount } from '@vue/test-utils'
import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia } from 'pinia'
import { fakeHttp, type FakeAnswer } from '@/api/testing'
import { testGlobals } from '@/testing/mount'
import { connectApiClient } from '@/stores/session'
import AdminSalesView from './AdminSalesView.vue'

const row = (title: string, sales_count: number, revenue: number) => ({
  book_id: title,
  title,
  authors: '',
  cover_image_url: null,
  sales_count,
  revenue,
})

async function open(answer: FakeAnswer) {
  const pinia = createPinia()
  const adapter = fakeHttp(() => answer)
  const global = testGlobals(pinia)
  connectApiClient(pinia)
  const wrapper = mount(AdminSalesView, { global })
  await flushPromises()
  return { wrapper, requests: () => adapter.mock.calls.length }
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
