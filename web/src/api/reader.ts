// Reader calls: annotations (highlights), bookmarks and the reading position,
// and the addresses of page images (fetched directly, not through the client).
import { resolveApiUrl } from '@/platform'
import { apiClient } from './client'
import {
  presentParams,
  type BookmarkRecord,
  type HighlightRecord,
  type Id,
  type NewHighlight,
  type OkAnswer,
  type ReadingProgress,
} from './types'

export async function getHighlights(bookId: Id): Promise<HighlightRecord[]> {
  return (await apiClient.get(`/reader/highlights/${bookId}`)).data
}

export async function createHighlight(highlight: NewHighlight): Promise<HighlightRecord> {
  return (await apiClient.post('/reader/highlights', highlight)).data
}

export async function deleteHighlight(id: Id): Promise<OkAnswer> {
  return (await apiClient.delete(`/reader/highlights/${id}`)).data
}

export async function getBookmarks(bookId: Id): Promise<BookmarkRecord[]> {
  return (await apiClient.get(`/reader/bookmarks/${bookId}`)).data
}

/** Every bookmark of the user, with book titles and covers. */
export async function getAllBookmarks(search?: string | null): Promise<BookmarkRecord[]> {
  return (await apiClient.get('/reader/bookmarks/all', { params: presentParams({ search }) })).data
}

export async function createBookmark(bookId: Id, pageNumber: number): Promise<BookmarkRecord> {
  return (await apiClient.post('/reader/bookmarks', { book_id: bookId, page_number: pageNumber })).data
}

export async function deleteBookmark(id: Id): Promise<OkAnswer> {
  return (await apiClient.delete(`/reader/bookmarks/${id}`)).data
}

export async function getProgress(bookId: Id): Promise<ReadingProgress> {
  return (await apiClient.get(`/reader/progress/${bookId}`)).data
}

export async function saveProgress(bookId: Id, pageNumber: number): Promise<ReadingProgress> {
  return (await apiClient.put(`/reader/progress/${bookId}`, { page_number: pageNumber })).data
}

/** Absolute address of a page image; fetched with the bearer token but without refresh. */
export function pageImageUrl(bookId: Id, pageNumber: number): string {
  return resolveApiUrl(`/api/books/${bookId}/pages/${pageNumber}`)
}

/** Absolute address of a page thumbnail. */
export function pageThumbUrl(bookId: Id, pageNumber: number): string {
  return resolveApiUrl(`/api/books/${bookId}/pages/${pageNumber}/thumb`)
}
