// The store page's first requests: the catalogue, the packages and the book
// groups for the filter in the page's address. The screen sends them when it
// mounts; when the store is the first page opened, the boot sends them earlier,
// while the screen's code is still loading, and the screen takes those answers.
import { categoriesRequest, catalogRequest } from '@/api/books'
import { getAhead } from '@/api/client'
import { packagesRequest } from '@/api/packages'
import type { LocationQuery } from 'vue-router'

/** The store shows the first 100 matching books; there is no further paging. */
export const CATALOG_LIMIT = 100

export interface StoreFilter {
  search: string | null
  /** A book group's id as the address writes it. */
  categoryId: string | null
}

const queryText = (value: unknown) => (typeof value === 'string' ? value : null)

/** The search and book group named by the store page's query. */
export function storeFilter(query: LocationQuery): StoreFilter {
  return { search: queryText(query.search) || null, categoryId: queryText(query.category_id) }
}

/** Send the store's first requests now; the screen's own requests for the same filter take the answers. */
export function startStoreRequests(filter: StoreFilter): void {
  getAhead(catalogRequest(1, CATALOG_LIMIT, filter.search, filter.categoryId))
  getAhead(packagesRequest(filter))
  getAhead(categoriesRequest)
}
