// Reader calls: annotations (highlights), the notes across books, bookmarks and
// the reading position, and the addresses of page images (fetched directly, not
// through the client).
import { getClientPlatform, resolveApiUrl } from '@/platform'
import { apiClient, PLATFORM_HEADER, renewAccessToken } from './client'
import {
  presentParams,
  type BookmarkRecord,
  type HighlightRecord,
  type Id,
  type NewHighlight,
  type NotesAnswer,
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

/**
 * The user's text notes and highlighted pages across all books, newest first;
 * with `q`, only the notes whose text matches (highlighted pages have none).
 */
export async function getMyNotes(q?: string | null): Promise<NotesAnswer> {
  return (await apiClient.get('/reader/notes', { params: presentParams({ q }) })).data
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

/** The widths the service renders pages at, narrowest first; the first is its default. */
export const PAGE_WIDTHS = [1240, 1860, 2480, 3720] as const
export type PageWidth = (typeof PAGE_WIDTHS)[number]
export const DEFAULT_PAGE_WIDTH: PageWidth = PAGE_WIDTHS[0]

/**
 * Absolute address of a page image, `width` pixels wide (one of the service's
 * page widths; its default needs no parameter). Fetched with the bearer token
 * (see `fetchImage`).
 */
export function pageImageUrl(bookId: Id, pageNumber: number, width?: PageWidth): string {
  const path = `/api/books/${bookId}/pages/${pageNumber}`
  return resolveApiUrl(width === undefined || width === DEFAULT_PAGE_WIDTH ? path : `${path}?w=${width}`)
}

/**
 * Widths a page is cut into tiles at, for boxes wider than the widest whole
 * page: tile (column, row) is the square of `TILE_SIZE` pixels at column ×
 * `TILE_SIZE`, row × `TILE_SIZE` of the page rendered that wide (smaller at the
 * right and bottom edges).
 */
export const TILE_WIDTHS = [4960, 7440] as const
export type TileWidth = (typeof TILE_WIDTHS)[number]
export const TILE_SIZE = 1024

/** One tile of a page. */
export interface PageTile {
  page: number
  width: TileWidth
  column: number
  row: number
}

/** Absolute address of a page tile, fetched like a page image. */
export function pageTileUrl(bookId: Id, tile: PageTile): string {
  return resolveApiUrl(
    `/api/books/${bookId}/pages/${tile.page}/tiles/${tile.width}/${tile.column}/${tile.row}`,
  )
}

/** Absolute address of a page thumbnail. */
export function pageThumbUrl(bookId: Id, pageNumber: number): string {
  return resolveApiUrl(`/api/books/${bookId}/pages/${pageNumber}/thumb`)
}

/** A page image or thumbnail: its bytes, or the failed status (null when the network failed). */
export type ImageAnswer = { ok: true; bytes: Blob } | { ok: false; status: number | null }

/** Where an image request takes its token, and how it gets a renewed one after a 401. */
export interface ImageSession {
  /** The access token held now (read again before the repeat). */
  accessToken(): string | null
  /** A renewed access token; fails when none can be had. */
  renew(): Promise<string>
}

/** The session of the API client: its token source and its one shared refresh. */
export function clientImageSession(accessToken: () => string | null): ImageSession {
  return { accessToken, renew: renewAccessToken }
}

async function getImage(url: string, accessToken: string | null): Promise<ImageAnswer> {
  const headers: Record<string, string> = { [PLATFORM_HEADER]: getClientPlatform() }
  if (accessToken) headers.Authorization = `Bearer ${accessToken}`
  try {
    const response = await fetch(url, { headers })
    if (!response.ok) return { ok: false, status: response.status }
    return { ok: true, bytes: await response.blob() }
  } catch {
    return { ok: false, status: null }
  }
}

/**
 * GET a page image or thumbnail outside the API client, with exactly two
 * headers: the bearer token (when one is held) and the client platform.
 * A 401 is repeated once with a renewed token: the token held now when another
 * request renewed it meanwhile, else one from the session's shared refresh, so
 * a reading session outlives its access token. A second 401, or a refresh that
 * fails, is an ordinary failure; nothing signs out from here.
 */
export async function fetchImage(url: string, session: ImageSession): Promise<ImageAnswer> {
  const sent = session.accessToken()
  const first = await getImage(url, sent)
  if (first.ok || first.status !== 401) return first
  let renewed = session.accessToken()
  if (!renewed || renewed === sent) {
    try {
      renewed = await session.renew()
    } catch {
      return first
    }
  }
  return getImage(url, renewed)
}
