// The admin console's shared state: the user and book lists with their totals,
// one busy flag and error text for every action, and the state of the one
// running file upload (progress, phase, file name), which can be cancelled.
//   const admin = useAdminStore(); await admin.fetchBooks('anatomy'); admin.bookCount
import axios from 'axios'
import { defineStore } from 'pinia'
import * as adminApi from '@/api/admin'
import { errorDetail } from '@/api/client'
import type { AdminUserRecord, BookRecord, BookRequestBody, Id, Role } from '@/api/types'
import { t } from '@/plugins/i18n'

export type UploadPhase = 'idle' | 'uploading' | 'processing'
export type UploadKind = 'pdf' | 'cover'

type ListBody<T> = T[] | Record<string, unknown> | null | undefined

/** A list answer as the cached list and its total: a bare list counts itself. */
export function normaliseList<T>(body: ListBody<T>, key: string): { items: T[]; total: number } {
  if (Array.isArray(body)) return { items: body, total: body.length }
  const items = body?.[key]
  const total = body?.total
  return { items: Array.isArray(items) ? (items as T[]) : [], total: typeof total === 'number' ? total : 0 }
}

/** `books` with the entry of id `id` overlaid by `changes`; false when no entry has that id. */
function overlayBook(books: BookRecord[], id: Id, changes: Partial<BookRecord>): boolean {
  const index = books.findIndex((book) => String(book.id) === String(id))
  if (index < 0) return false
  books[index] = { ...books[index], ...changes }
  return true
}

type PdfAnswer = Awaited<ReturnType<typeof adminApi.uploadPdf>>
// Older services answered a cover upload with the book itself or a bare file path; both still merge.
type CoverAnswer = Partial<
  BookRecord & { book: BookRecord; cover_image_url: string | null; file_path: string }
>

/** Merge a PDF answer: its `book` replaces the cached entry, or comes first when not cached. */
export function mergePdfAnswer(books: BookRecord[], body: PdfAnswer | null | undefined): number {
  const book = body?.book
  if (!book) return 0
  if (overlayBook(books, book.id, book)) return 0
  books.unshift(book)
  return 1
}

/** Merge a cover answer into the book uploaded to; its new address is the first one the answer names. */
export function mergeCoverAnswer(books: BookRecord[], id: Id, body: CoverAnswer | null | undefined): void {
  const record: Partial<BookRecord> = body?.book ?? body ?? {}
  const cover = record.cover_image_url || body?.cover_image_url || body?.file_path
  overlayBook(books, id, cover ? { ...record, cover_image_url: cover } : { ...record })
}

/** The cover failure text: a `detail` text, a validation list's messages, the transport's message. */
export function coverFailureText(error: unknown): string {
  const detail = errorDetail(error)
  const transport = error instanceof Error && error.message ? error.message : ''
  const fallback = transport || t('errors.failedToUploadCover')
  if (typeof detail === 'string') return detail || fallback
  if (Array.isArray(detail)) {
    return detail
      .map((entry) =>
        entry && typeof entry === 'object' && 'msg' in entry ? String(entry.msg) : String(entry),
      )
      .join(', ')
  }
  return fallback
}

// The running upload's cancel handle; outside the reactive state, which would wrap it.
let runningUpload: AbortController | null = null

export const useAdminStore = defineStore('admin', {
  state: () => ({
    users: [] as AdminUserRecord[],
    books: [] as BookRecord[],
    totalUsers: 0,
    totalBooks: 0,
    loading: false,
    error: null as string | null,
    uploadProgress: 0,
    uploadPhase: 'idle' as UploadPhase,
    uploadLabel: '',
    /** Which kind of file the running upload carries, so the overlay names the right work. */
    uploadKind: null as UploadKind | null,
  }),

  getters: {
    userCount: (state) => state.totalUsers,
    bookCount: (state) => state.totalBooks,
    hasError: (state) => Boolean(state.error),
    activeUsers: (state) => state.users.filter((user) => !user.is_blocked),
  },

  actions: {
    /**
     * The frame of every action: busy while `request` runs, the error cleared
     * first and set on failure (the service's text, else the fallback key).
     */
    async runAction<T, F>(
      request: () => Promise<T>,
      fallbackKey: string,
      failed: F,
      logAs = '',
    ): Promise<T | F> {
      this.loading = true
      this.error = null
      try {
        return await request()
      } catch (error) {
        if (logAs) console.error(`[Admin] ${logAs} error:`, error)
        this.error = errorMessageOf(error, fallbackKey)
        return failed
      } finally {
        this.loading = false
      }
    },

    async fetchUsers(search: string | null = null): Promise<void> {
      await this.runAction(
        async () => {
          const answer = (await adminApi.listUsers(search || null)) as ListBody<AdminUserRecord>
          const { items, total } = normaliseList(answer, 'users')
          this.users = items
          this.totalUsers = total
        },
        'errors.failedToLoadUsers',
        undefined,
        'fetchUsers',
      )
    },

    /** Change one cached user after a successful request. */
    async changeUser(
      id: Id,
      request: () => Promise<unknown>,
      changes: Partial<AdminUserRecord>,
      fallbackKey: string,
    ): Promise<boolean> {
      return this.runAction(
        async () => {
          await request()
          const user = this.users.find((entry) => String(entry.id) === String(id))
          if (user) Object.assign(user, changes)
          return true
        },
        fallbackKey,
        false,
      )
    },

    updateUserRole(id: Id, role: Role): Promise<boolean> {
      return this.changeUser(
        id,
        () => adminApi.updateUserRole(id, role),
        { role },
        'errors.failedToUpdateRole',
      )
    },

    updateUserBalance(id: Id, balance: number): Promise<boolean> {
      return this.changeUser(
        id,
        () => adminApi.updateUserBalance(id, balance),
        { balance },
        'errors.failedToUpdateBalance',
      )
    },

    setUserBlock(id: Id, blocked: boolean): Promise<boolean> {
      return this.changeUser(
        id,
        () => adminApi.setUserBlock(id, blocked),
        { is_blocked: blocked },
        'errors.failedToUpdateBlock',
      )
    },

    setUserPassword(id: Id, password: string): Promise<boolean> {
      return this.changeUser(
        id,
        () => adminApi.setUserPassword(id, password),
        {},
        'errors.failedToUpdatePassword',
      )
    },

    async fetchBooks(search: string | null = null): Promise<void> {
      await this.runAction(
        async () => {
          const answer = (await adminApi.listBooks(search || null)) as ListBody<BookRecord>
          const { items, total } = normaliseList(answer, 'books')
          this.books = items
          this.totalBooks = total
        },
        'errors.failedToLoadBooks',
        undefined,
        'fetchBooks',
      )
    },

    /** Reload the list after an upload without hiding that upload's failure (unless the reload fails too). */
    async refreshBooks(search: string | null = null): Promise<void> {
      const earlier = this.error
      await this.fetchBooks(search)
      if (!this.error) this.error = earlier
    },

    createBook(body: BookRequestBody): Promise<BookRecord | null> {
      return this.runAction(
        async () => {
          const book = await adminApi.createBook(body)
          this.books.unshift(book)
          this.totalBooks += 1
          return book
        },
        'errors.failedToCreateBook',
        null,
      )
    },

    updateBook(id: Id, body: Partial<BookRequestBody>): Promise<BookRecord | null> {
      return this.runAction(
        async () => {
          const book = await adminApi.updateBook(id, body)
          overlayBook(this.books, id, book ?? {})
          return book
        },
        'errors.failedToUpdateBook',
        null,
      )
    },

    deleteBook(id: Id): Promise<boolean> {
      return this.runAction(
        async () => {
          await adminApi.deleteBook(id)
          this.books = this.books.filter((book) => String(book.id) !== String(id))
          this.totalBooks = Math.max(0, this.totalBooks - 1)
          return true
        },
        'errors.failedToDeleteBook',
        false,
      )
    },

    /** Take a progress report: a number moves the bar, 100 means the service is now working. */
    reportUploadProgress(percent: number | undefined): void {
      if (percent === undefined) return
      this.uploadProgress = percent
      if (percent >= 100) this.uploadPhase = 'processing'
    },

    /** Run one upload with its progress, phases and cancel handle; the fields reset whatever happens. */
    async runUpload<T>(
      kind: UploadKind,
      file: File | Blob,
      send: (onProgress: adminApi.UploadProgress, signal: AbortSignal) => Promise<T>,
      failureText: (error: unknown) => string,
    ): Promise<T | null> {
      const controller = new AbortController()
      runningUpload = controller
      this.uploadProgress = 0
      this.uploadPhase = 'uploading'
      this.uploadLabel = 'name' in file ? file.name : ''
      this.uploadKind = kind
      this.loading = true
      this.error = null
      try {
        const body = await send((percent) => this.reportUploadProgress(percent), controller.signal)
        this.uploadPhase = 'processing'
        this.uploadProgress = 100
        return body
      } catch (error) {
        this.error = axios.isCancel(error) ? t('admin.uploadCancelled') : failureText(error)
        return null
      } finally {
        if (runningUpload === controller) runningUpload = null
        this.loading = false
        this.uploadPhase = 'idle'
        this.uploadProgress = 0
        this.uploadLabel = ''
        this.uploadKind = null
      }
    },

    /** Stop the running upload while its bytes are still going out; the book keeps its old file. */
    cancelUpload(): void {
      runningUpload?.abort()
    },

    async uploadPdf(id: Id, file: File | Blob): Promise<PdfAnswer | null> {
      const body = await this.runUpload(
        'pdf',
        file,
        (onProgress, signal) => adminApi.uploadPdf(id, file, onProgress, signal),
        (error) => errorMessageOf(error, 'errors.failedToUploadPdf'),
      )
      if (body) this.totalBooks += mergePdfAnswer(this.books, body)
      return body
    },

    async uploadCover(id: Id, file: File | Blob): Promise<CoverAnswer | null> {
      let failure: unknown = null
      const body = await this.runUpload(
        'cover',
        file,
        async (onProgress, signal) => (await adminApi.uploadCover(id, file, onProgress, signal)) ?? {},
        (error) => {
          failure = error
          return coverFailureText(error)
        },
      )
      if (failure) console.error('[Admin] uploadCover error:', failure)
      if (!body) return null
      mergeCoverAnswer(this.books, id, body)
      return Object.keys(body).length ? body : { cover_image_url: null }
    },
  },
})

/** The service's `detail` text, else the catalogue message `fallbackKey`. */
function errorMessageOf(error: unknown, fallbackKey: string): string {
  const detail = errorDetail(error)
  return typeof detail === 'string' && detail ? detail : t(fallbackKey)
}
