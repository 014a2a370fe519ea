// What a row of the admin book list shows and offers, shared by the narrow
// cards and the wide table.
import type { BookRecord, BookTextStatus } from '@/api/types'

/** The book's tag names joined with " · "; empty without tags. */
export function tagsLine(book: Pick<BookRecord, 'tags'>): string {
  return (book.tags ?? [])
    .map((tag) => (typeof tag === 'string' ? tag : tag?.name))
    .filter((name) => name)
    .join(' · ')
}

export type BookAction = 'edit' | 'uploadPdf' | 'uploadCover' | 'delete'

/** The four row actions in order: the event they raise, their label key and icon. */
export const BOOK_ACTIONS: ReadonlyArray<{
  action: BookAction
  labelKey: string
  icon: string
  danger?: boolean
}> = [
  { action: 'edit', labelKey: 'admin.edit', icon: 'mdi:pencil-outline' },
  { action: 'uploadPdf', labelKey: 'admin.uploadPdf', icon: 'mdi:file-pdf-box' },
  { action: 'uploadCover', labelKey: 'admin.uploadCover', icon: 'mdi:image-outline' },
  { action: 'delete', labelKey: 'admin.delete', icon: 'mdi:trash-can-outline', danger: true },
]

/** How far the service has read a book's text for search: the label key and its tone. */
export const TEXT_STATUS_LABELS: Readonly<
  Record<BookTextStatus, { labelKey: string; tone: 'muted' | 'busy' | 'good' | 'bad' }>
> = {
  none: { labelKey: 'admin.textStatusNone', tone: 'muted' },
  pending: { labelKey: 'admin.textStatusPending', tone: 'busy' },
  ready: { labelKey: 'admin.textStatusReady', tone: 'good' },
  failed: { labelKey: 'admin.textStatusFailed', tone: 'bad' },
}
