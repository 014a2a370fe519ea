// Catalog calls: books, featured books, the user's library, people and categories.
import { apiClient, getData, type GetRequest } from './client'
import {
  presentParams,
  type BookPage,
  type BookRecord,
  type CategoryRecord,
  type Id,
  type PersonRecord,
  type PurchaseAnswer,
} from './types'

/** One page of the catalogue, as `listBooks` asks for it. */
export function catalogRequest(
  page = 1,
  limit = 20,
  search?: string | null,
  categoryId?: Id | null,
): GetRequest {
  return { url: '/books', params: presentParams({ page, limit, search, category_id: categoryId }) }
}

export function listBooks(
  page = 1,
  limit = 20,
  search?: string | null,
  categoryId?: Id | null,
): Promise<BookPage> {
  return getData(catalogRequest(page, limit, search, categoryId))
}

export async function getFeaturedBooks(limit = 12): Promise<BookRecord[]> {
  return (await apiClient.get('/books/featured', { params: { limit } })).data
}

export async function getMyLibrary(search?: string | null): Promise<{ books: BookRecord[] }> {
  return (await apiClient.get('/books/my-library', { params: presentParams({ search }) })).data
}

export async function getBook(id: Id): Promise<BookRecord> {
  return (await apiClient.get(`/books/${id}`)).data
}

export async function getPerson(id: Id): Promise<PersonRecord> {
  return (await apiClient.get(`/people/${id}`)).data
}

export const categoriesRequest: GetRequest = { url: '/books/categories' }

export function getCategories(): Promise<CategoryRecord[]> {
  return getData(categoriesRequest)
}

export async function purchaseBook(id: Id): Promise<PurchaseAnswer> {
  return (await apiClient.post(`/books/${id}/purchase`)).data
}
