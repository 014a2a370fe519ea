// The admin console's calls: users, books and their files, taxonomies, people,
// packages and the sales reports. Each yields the answer's body unchanged.
import { apiClient } from './client'
import type { UploadProgressEvent } from './http'
import { uploadWithProgress } from './uploadWithProgress'
import {
  presentParams,
  type AdminPersonRecord,
  type AdminUserRecord,
  type BookRecord,
  type BookRequestBody,
  type CategoryRecord,
  type Id,
  type LibraryEntry,
  type NamedRef,
  type OkAnswer,
  type OnlineSnapshot,
  type PackageRecord,
  type PackageRequestBody,
  type PurchaseEvent,
  type Role,
  type SalesRow,
  type TagRecord,
} from './types'

/** Receives a whole percentage, or undefined when the transport knows no total. */
export type UploadProgress = (percent: number | undefined) => void

// ---- users

export async function listUsers(
  search?: string | null,
): Promise<{ users: AdminUserRecord[]; total: number }> {
  return (await apiClient.get('/admin/users', { params: presentParams({ search }) })).data
}

export async function getUser(id: Id): Promise<AdminUserRecord> {
  return (await apiClient.get(`/admin/users/${id}`)).data
}

export async function updateUserRole(id: Id, role: Role): Promise<{ id: Id; role: Role }> {
  return (await apiClient.patch(`/admin/users/${id}/role`, { role })).data
}

/** Set a user's balance; `expected` is the balance shown, which the service requires to be still current (409 otherwise). */
export async function updateUserBalance(
  id: Id,
  balance: number,
  expected: number,
): Promise<{ id: Id; balance: number }> {
  const params = { balance, expected_balance: expected }
  return (await apiClient.patch(`/admin/users/${id}/balance`, undefined, { params })).data
}

export async function setUserBlock(id: Id, blocked: boolean): Promise<{ id: Id; is_blocked: boolean }> {
  const params = { blocked: blocked ? 'true' : 'false' }
  return (await apiClient.patch(`/admin/users/${id}/block`, undefined, { params })).data
}

export async function setUserPassword(id: Id, password: string): Promise<unknown> {
  return (await apiClient.patch(`/admin/users/${id}/password`, { new_password: password })).data
}

export async function getUserLibrary(id: Id): Promise<LibraryEntry[]> {
  return (await apiClient.get(`/admin/users/${id}/library`)).data
}

export async function getOnlineUsers(): Promise<OnlineSnapshot> {
  return (await apiClient.get('/admin/online')).data
}

// ---- reports

export async function getSalesStats(
  limit = 20,
): Promise<{ books: SalesRow[]; total_sales: number; total_revenue: number }> {
  return (await apiClient.get('/admin/stats/sales', { params: { limit } })).data
}

/** Which purchase events the report lists: all, books, packages, or only those paid for. */
export type PurchaseFilter = 'all' | 'book' | 'package' | 'paid'

export interface PurchaseQuery {
  q?: string | null
  type?: PurchaseFilter
  page?: number
  limit?: number
}

export async function getPurchases({ q, type = 'all', page = 1, limit = 50 }: PurchaseQuery = {}): Promise<{
  items: PurchaseEvent[]
  total: number
  revenue_total: number
  unique_buyers: number
  page: number
  limit: number
}> {
  return (await apiClient.get('/admin/purchases', { params: presentParams({ type, page, limit, q }) })).data
}

// ---- books

export async function listBooks(search?: string | null): Promise<{ books: BookRecord[]; total: number }> {
  return (await apiClient.get('/admin/books', { params: presentParams({ search }) })).data
}

export async function getBook(id: Id): Promise<BookRecord> {
  return (await apiClient.get(`/admin/books/${id}`)).data
}

export async function createBook(body: BookRequestBody): Promise<BookRecord> {
  return (await apiClient.post('/admin/books', body)).data
}

export async function updateBook(id: Id, body: Partial<BookRequestBody>): Promise<BookRecord> {
  return (await apiClient.patch(`/admin/books/${id}`, body)).data
}

export async function deleteBook(id: Id): Promise<OkAnswer> {
  return (await apiClient.delete(`/admin/books/${id}`)).data
}

/** Percent sent, or undefined without a known total (reported only when `reportUnknown`). */
function progressHandler(onProgress: UploadProgress | undefined, reportUnknown: boolean) {
  if (!onProgress) return undefined
  return (event: UploadProgressEvent) => {
    if (event.total) onProgress(Math.min(100, Math.round((event.loaded * 100) / event.total)))
    else if (reportUnknown && event.loaded > 0) onProgress(undefined)
  }
}

export async function uploadPdf(
  id: Id,
  file: Blob,
  onProgress?: UploadProgress,
  signal?: AbortSignal,
): Promise<{ book: BookRecord; page_count: number }> {
  return uploadWithProgress(`/admin/books/${id}/upload-pdf`, file, progressHandler(onProgress, true), signal)
}

export async function uploadCover(
  id: Id,
  file: Blob,
  onProgress?: UploadProgress,
  signal?: AbortSignal,
): Promise<{ book: BookRecord; cover_image_url: string }> {
  return uploadWithProgress(
    `/admin/books/${id}/upload-cover`,
    file,
    progressHandler(onProgress, false),
    signal,
  )
}

// ---- categories and tags

export async function listCategories(): Promise<CategoryRecord[]> {
  return (await apiClient.get('/admin/categories')).data
}

export async function createCategory(body: { name: string; sort_order?: number }): Promise<CategoryRecord> {
  return (await apiClient.post('/admin/categories', body)).data
}

export async function updateCategory(id: Id, body: { name: string; sort_order?: number }): Promise<OkAnswer> {
  return (await apiClient.patch(`/admin/categories/${id}`, body)).data
}

export async function deleteCategory(id: Id): Promise<OkAnswer> {
  return (await apiClient.delete(`/admin/categories/${id}`)).data
}

export async function listTags(): Promise<TagRecord[]> {
  return (await apiClient.get('/admin/tags')).data
}

export async function searchTags(q = '', limit = 20): Promise<NamedRef[]> {
  return (await apiClient.get('/admin/tags/search', { params: presentParams({ q, limit }) })).data
}

export async function createTag(body: { name: string; sort_order?: number }): Promise<TagRecord> {
  return (await apiClient.post('/admin/tags', body)).data
}

export async function updateTag(id: Id, body: { name: string; sort_order?: number }): Promise<OkAnswer> {
  return (await apiClient.patch(`/admin/tags/${id}`, body)).data
}

export async function deleteTag(id: Id): Promise<OkAnswer> {
  return (await apiClient.delete(`/admin/tags/${id}`)).data
}

// ---- people

export async function listPeople(
  search?: string | null,
  limit = 100,
  offset = 0,
): Promise<{ people: AdminPersonRecord[]; total: number }> {
  return (await apiClient.get('/admin/people', { params: presentParams({ limit, offset, search }) })).data
}

export async function searchPeople(q = '', limit = 20): Promise<NamedRef[]> {
  return (await apiClient.get('/admin/people/search', { params: presentParams({ q, limit }) })).data
}

export async function deletePerson(id: Id): Promise<OkAnswer> {
  return (await apiClient.delete(`/admin/people/${id}`)).data
}

// ---- packages

export async function listPackages(search?: string | null): Promise<{ packages: PackageRecord[] }> {
  return (await apiClient.get('/admin/packages', { params: presentParams({ search }) })).data
}

export async function getPackage(id: Id): Promise<PackageRecord> {
  return (await apiClient.get(`/admin/packages/${id}`)).data
}

export async function createPackage(body: PackageRequestBody): Promise<PackageRecord> {
  return (await apiClient.post('/admin/packages', body)).data
}

export async function updatePackage(id: Id, body: PackageRequestBody): Promise<PackageRecord> {
  return (await apiClient.patch(`/admin/packages/${id}`, body)).data
}

export async function deletePackage(id: Id): Promise<OkAnswer> {
  return (await apiClient.delete(`/admin/packages/${id}`)).data
}

export async function uploadPackageCover(id: Id, file: Blob): Promise<{ cover_image_url: string }> {
  return uploadWithProgress(`/admin/packages/${id}/upload-cover`, file)
}
