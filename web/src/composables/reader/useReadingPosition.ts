// The saved reading position: read once when the reader opens without a page
// in its address, written 400 ms after the last page change (so fast paging
// sends one save), never for the opening page and never after the reader closed.
//   const position = useReadingPosition(bookId, readerApi)
//   const start = await position.read()          // 1 when nothing usable is saved
//   watch(currentPage, (page) => position.pageChanged(page))
import { useTimeoutFn } from '@vueuse/core'
import type { Id, ReadingProgress } from '@/api/types'

export const POSITION_SAVE_DELAY_MS = 400

export interface PositionApi {
  getProgress(bookId: Id): Promise<ReadingProgress>
  saveProgress(bookId: Id, pageNumber: number): Promise<unknown>
}

export function useReadingPosition(bookId: Id, api: PositionApi) {
  let pending = 0
  // useTimeoutFn stops itself when the reader's scope ends, so a pending save is dropped.
  const timer = useTimeoutFn(
    () => {
      api
        .saveProgress(bookId, pending)
        .catch((failure) => console.warn('Failed to save reading progress', failure))
    },
    POSITION_SAVE_DELAY_MS,
    { immediate: false },
  )

  return {
    /** The saved page when it is at least 1, else 1; failures count as nothing saved. */
    async read(): Promise<number> {
      try {
        const page = Number((await api.getProgress(bookId))?.page_number)
        return Number.isInteger(page) && page >= 1 ? page : 1
      } catch {
        return 1
      }
    },
    /** A page change after opening: restart the timer for this page. */
    pageChanged(page: number): void {
      pending = page
      timer.start()
    },
    /** Forget a pending save (the reader is closing). */
    cancel: timer.stop,
  }
}
