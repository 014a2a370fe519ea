// When the first page opened is the store, its requests leave now, beside the
// rest of the boot, instead of once its screen has mounted (client only).
import { startStoreRequests, storeFilter } from '@/api/storeRequests'
import { routeNames } from '@/router/paths'
import type { BootModule } from './types'

export const install: BootModule = ({ router }) => {
  if (import.meta.env.SSR) return
  const first = router.resolve(window.location.pathname + window.location.search)
  if (first.name === routeNames.bookStore) startStoreRequests(storeFilter(first.query))
}
