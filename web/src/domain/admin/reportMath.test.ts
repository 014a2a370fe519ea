import { describe, expect, it } from 'vitest'
import type { SalesRow } from '@/api/types'
import { aSalesRow } from '@/testing/records'
import { barPercent, chartMaximum, chartRows, metricValue, pageRange, sellingRows } from './reportMath'

describe('purchase paging', () => {
  it.each([
    [0, 1, { pages: 1, from: 0, to: 0 }],
    [1, 1, { pages: 1, from: 1, to: 1 }],
    [50, 1, { pages: 1, from: 1, to: 50 }],
    [51, 2, { pages: 2, from: 51, to: 51 }],
    [120, 1, { pages: 3, from: 1, to: 50 }],
    [120, 3, { pages: 3, from: 101, to: 120 }],
  ])('%i events on page %i', (total, page, range) => {
    expect(pageRange(total, page)).toEqual(range)
  })
})

const row = (title: string, sales_count: number, revenue: number) =>
  aSalesRow({ book_id: title, title, sales_count, revenue })

const titles = (rows: SalesRow[]) => rows.map((entry) => entry.title)

describe('chart rows', () => {
  const rows = [row('A', 9, 100), row('B', 5, 300), row('C', 7, 300), row('D', 0, 0), row('E', 2, 0)]

  it('leaves out books without sales and keeps the service order by sales', () => {
    expect(titles(sellingRows(rows))).toEqual(['A', 'B', 'C', 'E'])
    expect(titles(chartRows(rows, 'sales'))).toEqual(['A', 'B', 'C', 'E'])
  })

  it('orders by revenue, ties by sales count, further ties as received', () => {
    const tied = [...rows, row('F', 7, 300)]
    expect(titles(chartRows(tied, 'revenue'))).toEqual(['C', 'F', 'B', 'A', 'E'])
  })

  it('draws at most 12 bars', () => {
    const many = Array.from({ length: 20 }, (_, index) => row(`R${index}`, 20 - index, index))
    expect(titles(chartRows(many, 'sales'))).toEqual(titles(many.slice(0, 12)))
    expect(chartRows(many, 'revenue')[0].title).toBe('R19')
    expect(chartRows(many, 'revenue')).toHaveLength(12)
  })

  it('gives every bar 4 % when all revenue is 0, and a share of the maximum otherwise', () => {
    const free = [row('A', 3, 0), row('B', 1, 0)]
    const max = chartMaximum(chartRows(free, 'revenue'), 'revenue')
    expect(max).toBe(1)
    expect(chartRows(free, 'revenue').map((entry) => barPercent(metricValue(entry, 'revenue'), max))).toEqual(
      [4, 4],
    )
    const sold = chartRows(rows, 'sales')
    const top = chartMaximum(sold, 'sales')
    expect(sold.map((entry) => barPercent(metricValue(entry, 'sales'), top))).toEqual([100, 56, 78, 22])
    expect(barPercent(1, 100)).toBe(4)
  })
})
