// The arithmetic of the two report screens: the purchase pager and range line,
// and which sales rows the leaderboard and the chart show, in what order and
// how wide each bar is.
import type { SalesRow } from '@/api/types'

/** Purchase events per page. */
export const PURCHASE_PAGE_SIZE = 50

/** At most this many bars in the chart. */
export const CHART_ROWS = 12

/** The thinnest bar, in percent, so a book with sales never vanishes. */
export const MIN_BAR_PERCENT = 4

export interface PageRange {
  pages: number
  from: number
  to: number
}

/** Number of pages (at least 1) and the first and last event shown on `page`. */
export function pageRange(total: number, page: number, size = PURCHASE_PAGE_SIZE): PageRange {
  return {
    pages: Math.max(1, Math.ceil(total / size)),
    from: total === 0 ? 0 : (page - 1) * size + 1,
    to: Math.min(page * size, total),
  }
}

export type ChartMetric = 'sales' | 'revenue'

/** Rows with at least one sale, in the order the service ranked them. */
export function sellingRows(rows: SalesRow[]): SalesRow[] {
  return rows.filter((row) => row.sales_count > 0)
}

export function metricValue(row: SalesRow, metric: ChartMetric): number {
  return (metric === 'sales' ? row.sales_count : row.revenue) || 0
}

/**
 * The chart's rows: by revenue (ties by sales count, then as received) or as
 * received for sales; at most `CHART_ROWS`.
 */
export function chartRows(rows: SalesRow[], metric: ChartMetric): SalesRow[] {
  const selling = sellingRows(rows)
  // Array.prototype.sort is stable, so equal rows keep the order received.
  const ordered =
    metric === 'revenue'
      ? [...selling].sort((a, b) => (b.revenue || 0) - (a.revenue || 0) || b.sales_count - a.sales_count)
      : selling
  return ordered.slice(0, CHART_ROWS)
}

/** The largest value among the chart's rows, never below 1. */
export function chartMaximum(rows: SalesRow[], metric: ChartMetric): number {
  return Math.max(1, ...rows.map((row) => metricValue(row, metric)))
}

/** A bar's width in percent of its line. */
export function barPercent(value: number, maximum: number): number {
  return Math.max(MIN_BAR_PERCENT, Math.round((value / maximum) * 100))
}

/** Colour classes of a leaderboard rank: amber, slate and orange for the podium, grey after. */
export function rankClass(rank: number): string {
  if (rank === 1) return 'bg-amber-400 text-amber-950'
  if (rank === 2) return 'bg-slate-300 text-slate-900 dark:bg-slate-400'
  if (rank === 3) return 'bg-orange-400 text-orange-950'
  return 'bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300'
}
