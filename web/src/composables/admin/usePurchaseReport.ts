// The purchase report's state: one page of 50 events with the three figures,
// the search (300 ms after the last keystroke) and the type filter, both of
// which start again at page 1. Only the newest load may change what shows.
//   const report = usePurchaseReport(); onMounted(report.load); report.choose('paid')
import { watchDebounced } from '@vueuse/core'
import { computed, ref, shallowRef } from 'vue'
import { getPurchases, type PurchaseFilter } from '@/api/admin'
import { errorDetail } from '@/api/client'
import type { PurchaseEvent } from '@/api/types'
import { t } from '@/plugins/i18n'
import { PURCHASE_PAGE_SIZE, pageRange } from '@/domain/admin/reportMath'

export const PURCHASE_FILTERS: ReadonlyArray<{ value: PurchaseFilter; labelKey: string }> = [
  { value: 'all', labelKey: 'admin.filterAll' },
  { value: 'book', labelKey: 'admin.filterBooks' },
  { value: 'package', labelKey: 'admin.filterPackages' },
  { value: 'paid', labelKey: 'admin.filterPaid' },
]

/** A failed load's text: the service's `detail` text, else the transport's message, else "Error". */
function failureText(error: unknown): string {
  const detail = errorDetail(error)
  if (typeof detail === 'string' && detail) return detail
  if (error instanceof Error && error.message) return error.message
  return t('common.error')
}

export function usePurchaseReport() {
  const items = shallowRef<PurchaseEvent[]>([])
  const total = ref(0)
  const revenueTotal = ref(0)
  const uniqueBuyers = ref(0)
  const page = ref(1)
  const loading = ref(false)
  const error = ref('')
  const search = ref('')
  const filter = ref<PurchaseFilter>('all')
  let generation = 0

  async function load(): Promise<void> {
    const mine = ++generation
    loading.value = true
    error.value = ''
    try {
      const body = await getPurchases({
        q: search.value.trim() || null,
        type: filter.value,
        page: page.value,
        limit: PURCHASE_PAGE_SIZE,
      })
      if (mine !== generation) return
      items.value = body?.items ?? []
      total.value = body?.total ?? 0
      revenueTotal.value = body?.revenue_total ?? 0
      uniqueBuyers.value = body?.unique_buyers ?? 0
      if (typeof body?.page === 'number') page.value = body.page
    } catch (failure) {
      if (mine !== generation) return
      error.value = failureText(failure)
      items.value = []
      total.value = revenueTotal.value = uniqueBuyers.value = 0
    } finally {
      if (mine === generation) loading.value = false
    }
  }

  watchDebounced(
    search,
    () => {
      page.value = 1
      void load()
    },
    { debounce: 300 },
  )

  /** Pick a type filter; the one already in force sends nothing. */
  function choose(value: PurchaseFilter): void {
    if (value === filter.value) return
    filter.value = value
    page.value = 1
    void load()
  }

  const range = computed(() => pageRange(total.value, page.value))

  /** Move to `target`; pages outside 1 … pages are ignored. */
  function goTo(target: number): void {
    if (target < 1 || target > range.value.pages || target === page.value) return
    page.value = target
    void load()
  }

  return {
    items,
    total,
    revenueTotal,
    uniqueBuyers,
    page,
    loading,
    error,
    search,
    filter,
    range,
    load,
    choose,
    goTo,
  }
}
