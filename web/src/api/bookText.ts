// Calls on a book's text: finding words inside it and its own chapters. Both
// answer only from the pages the caller may read.
import { apiClient } from './client'
import { presentParams, type BookOutline, type BookSearchAnswer, type Id } from './types'

/** Pages of the book holding `q` (1–200 characters), at most `limit` (1–100) of them. */
export async function searchBook(bookId: Id, q: string, limit?: number): Promise<BookSearchAnswer> {
  return (await apiClient.get(`/books/${bookId}/search`, { params: presentParams({ q, limit }) })).data
}

/** The book's chapters in document order. */
export async function getOutline(bookId: Id): Promise<BookOutline> {
  return (await apiClient.get(`/books/${bookId}/outline`)).data
}
