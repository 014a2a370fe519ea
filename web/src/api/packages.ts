// Package calls: list, one package with its books, purchase.
import { apiClient, getData, type GetRequest } from './client'
import { presentParams, type Id, type PackageRecord, type PurchaseAnswer } from './types'

export interface PackageFilter {
  search?: string | null
  bookId?: Id | null
  categoryId?: Id | null
}

/** The package list for a filter, as `listPackages` asks for it. */
export function packagesRequest(filter: PackageFilter = {}): GetRequest {
  const params = presentParams({
    search: filter.search,
    book_id: filter.bookId,
    category_id: filter.categoryId,
  })
  return { url: '/packages', params }
}

export function listPackages(filter: PackageFilter = {}): Promise<{ packages: PackageRecord[] }> {
  return getData(packagesRequest(filter))
}

export async function getPackage(id: Id): Promise<PackageRecord> {
  return (await apiClient.get(`/packages/${id}`)).data
}

export async function purchasePackage(id: Id): Promise<PurchaseAnswer> {
  return (await apiClient.post(`/packages/${id}/purchase`)).data
}
