// The one running file upload of the book screen: its progress, phase, file
// name and kind for the overlay, and its cancel handle. A finished upload's
// book goes into the book list; its busy flag and failure text are the book
// list's, so the book screen's banner shows them.
//   const uploads = useAdminUploadsStore(); await uploads.uploadPdf(book.id, file); uploads.uploadPhase
import { defineStore } from 'pinia'
import * as adminApi from '@/api/admin'
import { errorDetail, errorMessage, errorStatus } from '@/api/client'
import { isCancelled } from '@/api/http'
import type { Id } from '@/api/types'
import { t } from '@/plugins/i18n'
import { listedReasons, transportMessage } from '@/domain/admin/failures'
import { coverChanges, type CoverAnswer } from '@/domain/admin/listAnswers'
import { runAction, serviceTextOr } from './adminAction'
import { useAdminBooksStore } from './adminBooks'

export type UploadPhase = 'idle' | 'uploading' | 'processing'
export type UploadKind = 'pdf' | 'cover'

type PdfAnswer = Awaited<ReturnType<typeof adminApi.uploadPdf>>

/**
 * A cover's failure text: the service's text or validation messages; for a
 * refusal that gives no reason (an empty list) the catalogue's message, and
 * the transport's own message only when no answer came at all.
 */
function coverFailureText(error: unknown): string {
  console.error('[Admin] uploadCover error:', error)
  const fallback = t('errors.failedToUploadCover')
  const detail = errorDetail(error)
  if (Array.isArray(detail)) return listedReasons(detail) ?? fallback
  if (errorStatus(error) !== undefined) return errorMessage(error, fallback)
  return errorMessage(error, transportMessage(error) ?? fallback)
}

// The running upload's cancel handle; outside the reactive state, which would wrap it.
let runningUpload: AbortController | null = null

export const useAdminUploadsStore = defineStore('adminUploads', {
  state: () => ({
    uploadProgress: 0,
    uploadPhase: 'idle' as UploadPhase,
    uploadLabel: '',
    /** Which kind of file the running upload carries, so the overlay names the right work. */
    uploadKind: null as UploadKind | null,
  }),

  actions: {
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
      try {
        return await runAction(
          useAdminBooksStore(),
          async () => {
            const body = await send((percent) => this.reportUploadProgress(percent), controller.signal)
            this.uploadPhase = 'processing'
            this.uploadProgress = 100
            return body
          },
          (error) => (isCancelled(error) ? t('admin.uploadCancelled') : failureText(error)),
          null,
        )
      } finally {
        if (runningUpload === controller) runningUpload = null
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

    /** Upload a book's PDF; the book it answers with replaces the listed one, or comes first when not listed. */
    async uploadPdf(id: Id, file: File | Blob): Promise<PdfAnswer | null> {
      const answer = await this.runUpload(
        'pdf',
        file,
        (onProgress, signal) => adminApi.uploadPdf(id, file, onProgress, signal),
        serviceTextOr('errors.failedToUploadPdf'),
      )
      // Read as the description of the call allows: an answer without a book changes no row.
      const book = (answer as { book?: PdfAnswer['book'] } | null)?.book
      if (book) {
        const books = useAdminBooksStore()
        if (!books.overlayBook(book.id, book)) books.prependBook(book)
      }
      return answer
    },

    /** Upload a book's cover; the listed book takes the answer's fields and new cover address. */
    async uploadCover(id: Id, file: File | Blob): Promise<CoverAnswer | null> {
      const answer = await this.runUpload(
        'cover',
        file,
        async (onProgress, signal): Promise<CoverAnswer> =>
          (await adminApi.uploadCover(id, file, onProgress, signal)) || {},
        coverFailureText,
      )
      if (!answer) return null
      useAdminBooksStore().overlayBook(id, coverChanges(answer))
      return Object.keys(answer).length ? answer : { cover_image_url: null }
    },
  },
})
