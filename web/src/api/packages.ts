// Package calls: list, one package with its books, purchase.
import { apiClient } from './client'
import { presentParams, type Id, type PackageRecord, type PurchaseAnswer } from './types'

export interface PackageFilter {
  search?: string | null
  bookId?: Id | null
  categoryId?: Id | null
}

export async function listPackages(filter: PackageFilter = {}): Promise<{ packages: PackageRecord[] }> {
  const params = presentParams({
    search: filter.search,
    book_id: filter.bookId,
    category_id: filter.categoryId,
  })
  return (await apiClient.get('/packages', { params })).data
}

export async function getPackage(id: Id): Promise<PackageRecord> {
  return (await apiClient.get(`/packages/${id}`)).data
}

export async function purchasePackage(id: Id): Promise<PurchaseAnswer> {
  return (await apiClient.post(`/packages/${id}/purchase`)).data
}
