// The purchase report's state: one page of 50 events with the three figures,
// the search (300 ms after the last keystroke) and the type filter, both of
// which start again at page 1. Only the newest load may change what shows. A
// buyer's number is found as the console shows it (0912…), see phoneSearch.
//   const report = usePurchaseReport(); onMounted(report.load); report.choose('paid')
import { watchDebounced } from '@vueuse/core'
import { computed, ref } from 'vue'
import { getPurchases, type PurchaseFilter } from '@/api/admin'
import { t } from '@/plugins/i18n'
import { useLoader } from '@/composables/useLoader'
import { transportMessage } from '@/domain/admin/failures'
import { phoneSearchText } from '@/domain/admin/phoneSearch'
import { PURCHASE_PAGE_SIZE, pageRange } from '@/domain/admin/reportMath'

export const PURCHASE_FILTERS: ReadonlyArray<{ value: PurchaseFilter; labelKey: string }> = [
  { value: 'all', labelKey: 'admin.filterAll' },
  { value: 'book', labelKey: 'admin.filterBooks' },
  { value: 'package', labelKey: 'admin.filterPackages' },
  { value: 'paid', labelKey: 'admin.filterPaid' },
]

const NO_PURCHASES = {
  items: [],
  total: 0,
  revenue_total: 0,
  unique_buyers: 0,
  page: 1,
  limit: PURCHASE_PAGE_SIZE,
}

export function usePurchaseReport() {
  const page = ref(1)
  const search = ref('')
  const filter = ref<PurchaseFilter>('all')
  // A failure empties the page and the figures; without the service's text it
  // reads as the transport's own message (a network failure), else "Error".
  const report = useLoader(
    () =>
      getPurchases({
        q: phoneSearchText(search.value) || null,
        type: filter.value,
        page: page.value,
        limit: PURCHASE_PAGE_SIZE,
      }),
    {
      initial: NO_PURCHASES,
      fallbackText: (failure) => transportMessage(failure) ?? t('common.error'),
      immediate: false,
      keepOnError: false,
    },
  )

  /** Load the current page; the page the answer names is the one shown. */
  async function load(): Promise<void> {
    if (await report.load()) page.value = report.data.value.page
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

  const total = computed(() => report.data.value.total)
  const range = computed(() => pageRange(total.value, page.value))

  /** Move to `target`; pages outside 1 … pages are ignored. */
  function goTo(target: number): void {
    if (target < 1 || target > range.value.pages || target === page.value) return
    page.value = target
    void load()
  }

  return {
    items: computed(() => report.data.value.items),
    total,
    revenueTotal: computed(() => report.data.value.revenue_total),
    uniqueBuyers: computed(() => report.data.value.unique_buyers),
    page,
    loading: report.loading,
    error: report.error,
    search,
    filter,
    range,
    load,
    choose,
    goTo,
  }
}
