// A book's annotations during one reader visit, kept consistent with the
// service. Strokes show at once as unsaved records and are saved in the
// background; the eraser and Clear page may act on a record whose save is still
// in flight, so every save checks on its answer that the screen still shows
// exactly what it sent, and deletes its copy otherwise. Deletions marked by the
// eraser and unsaved records go out in one flush at a time.
//   const sync = createAnnotationSync({ bookId: '12', api: readerApi })
//   await sync.load(); sync.addStroke(3, points, { brush: 'pen', color, size }); await sync.flush()
import { shallowRef } from 'vue'
import type { HighlightRecord, Id, NewHighlight } from '@/api/types'
import {
  type AnnotationRecord,
  type Brush,
  type Point,
  AnnotationCache,
  BRUSHES,
  UNSAVED_ID_PREFIX,
  boundsOf,
  isUnsavedId,
  makeStroke,
  notePayload,
  strokeBox,
  strokePayload,
} from '@/domain/reader/annotationRecords'
import { type EraseContext, eraseAt } from '@/domain/reader/eraser'
import { noteFontSize, noteSizeEstimate } from '@/domain/reader/textNotes'

export interface AnnotationApi {
  getHighlights(bookId: Id): Promise<HighlightRecord[]>
  createHighlight(highlight: NewHighlight): Promise<HighlightRecord>
  deleteHighlight(id: Id): Promise<unknown>
}

export interface AnnotationSyncOptions {
  /** The book id as the route gives it; sent as `book_id`. */
  bookId: Id
  api: AnnotationApi
  /** Where failures go; the developer console by default. */
  log?: (message: string, failure: unknown) => void
}

export interface BrushChoice {
  brush: Brush
  color: string
  size: number
}

export function createAnnotationSync(options: AnnotationSyncOptions) {
  const { api, bookId } = options
  const log = options.log ?? ((message: string, failure: unknown) => console.error(message, failure))
  const records = shallowRef<AnnotationRecord[]>([])
  const cache = new AnnotationCache()
  let unsavedCounter = 0
  let marked: Id[] = []
  let running: Promise<void> | null = null
  let again: Promise<void> | null = null

  const nextUnsavedId = () => `${UNSAVED_ID_PREFIX}${++unsavedCounter}`
  const indexOf = (id: Id) => records.value.findIndex((record) => record.id === id)

  function replaceAt(index: number, record: AnnotationRecord): void {
    const list = records.value.slice()
    list[index] = record
    records.value = list
  }

  function remove(id: Id): void {
    records.value = records.value.filter((record) => record.id !== id)
    cache.drop(id)
  }

  function requestBody(record: AnnotationRecord): NewHighlight {
    return {
      book_id: bookId,
      page_number: record.page_number,
      text: record.text,
      color: record.color,
      x_percent: record.x_percent,
      y_percent: record.y_percent,
      w_percent: record.w_percent,
      h_percent: record.h_percent,
    }
  }

  /**
   * Save a unsaved record as it is now. On the answer, the service's record takes
   * its place only when the screen still shows what was sent; when the record
   * was erased, cut or cleared meanwhile the created copy is deleted again (the
   * flush saves whatever the screen shows). Answers whether the save went through.
   */
  async function save(local: AnnotationRecord, failureMessage: string): Promise<boolean> {
    let saved: HighlightRecord
    try {
      saved = await api.createHighlight(requestBody(local))
    } catch (failure) {
      log(failureMessage, failure)
      return false
    }
    const index = indexOf(local.id)
    if (index < 0 || records.value[index].text !== local.text) {
      api.deleteHighlight(saved.id).catch(() => undefined)
      return true
    }
    cache.move(local.id, saved.id)
    replaceAt(index, { ...saved, clientKey: local.clientKey })
    return true
  }

  function appendUnsaved(
    record: Omit<AnnotationRecord, 'id' | 'clientKey' | 'created_at' | 'book_id'>,
  ): AnnotationRecord {
    const id = nextUnsavedId()
    const local: AnnotationRecord = { ...record, id, clientKey: id, book_id: bookId, created_at: '' }
    records.value = [...records.value, local]
    return local
  }

  /**
   * Send marked deletions (in parallel) and unsaved records (one by one). A call
   * while a flush runs is served by one more flush right after it, so work
   * marked meanwhile is never left behind.
   */
  function flush(): Promise<void> {
    if (running) {
      again ??= running.then(() => {
        again = null
        return flush()
      })
      return again
    }
    const deletions = marked
    marked = []
    const locals = records.value.filter((record) => isUnsavedId(record.id))
    if (deletions.length === 0 && locals.length === 0) return Promise.resolve()
    running = (async () => {
      await Promise.all(
        deletions.map((id) =>
          api.deleteHighlight(id).catch((failure) => log('Failed to erase highlight:', failure)),
        ),
      )
      for (const taken of locals) {
        const current = records.value[indexOf(taken.id)]
        if (!current) continue
        const kind = cache.read(current).kind
        if (kind === 'stroke' || kind === 'text') await save(current, 'Failed to save erased stroke:')
        else remove(current.id)
      }
    })().finally(() => (running = null))
    return running
  }

  return {
    records,
    cache,

    /** Load the book's records; a failure leaves the list empty. */
    async load(): Promise<void> {
      cache.clear()
      try {
        const answer = await api.getHighlights(bookId)
        records.value = Array.isArray(answer) ? answer : []
      } catch (failure) {
        records.value = []
        log('Failed to load highlights:', failure)
      }
    },

    /**
     * A finished stroke: shown at once as a unsaved record and saved. When the
     * save fails the record stays local and the next flush sends it again.
     */
    addStroke(page: number, points: Point[], choice: BrushChoice): Promise<boolean> | null {
      if (points.length < 2) return null
      const stroke = makeStroke(choice.brush, choice.size, BRUSHES[choice.brush].opacity, [points])
      const local = appendUnsaved({
        page_number: page,
        text: strokePayload(stroke),
        color: choice.color,
        ...strokeBox(stroke.bounds),
      })
      cache.store(local, { kind: 'stroke', stroke })
      // The service gets the box of the points as drawn, before rounding.
      return save({ ...local, ...strokeBox(boundsOf([points])) }, 'Failed to add highlight:')
    },

    /**
     * A text note pinned at (x, y). It shows once the service has it; when the
     * save fails it is kept as a unsaved record and sent again by the next flush.
     */
    async addNote(page: number, pin: Point, body: string, size: number, accent: string): Promise<boolean> {
      const trimmed = body.trim()
      if (!trimmed) return false
      const fontSize = noteFontSize(size)
      const estimate = noteSizeEstimate(trimmed, fontSize)
      const fields = {
        page_number: page,
        text: notePayload({ body: trimmed, fontSize }),
        color: accent,
        x_percent: Math.round(pin[0]),
        y_percent: Math.round(pin[1]),
        w_percent: Math.round(estimate.w),
        h_percent: Math.round(estimate.h),
      }
      try {
        const saved = await api.createHighlight({ book_id: bookId, ...fields })
        records.value = [...records.value, saved]
        return true
      } catch (failure) {
        log('Failed to add text note:', failure)
        appendUnsaved(fields)
        return false
      }
    },

    /** One eraser circle at p on a page; answers whether anything changed. */
    eraseAt(page: number, p: Point, radius: number, aspect: number): boolean {
      const context: EraseContext = { page, radius, aspect, cache, nextUnsavedId }
      const result = eraseAt(records.value, p, context)
      if (!result.changed) return false
      marked.push(...result.deleted)
      records.value = result.records
      return true
    },

    flush,

    /** Delete every record of a page (service ones one by one), then drop them all. */
    async clearPage(page: number): Promise<void> {
      const onPage = records.value.filter((record) => record.page_number === page)
      for (const record of onPage) {
        if (isUnsavedId(record.id)) continue
        try {
          await api.deleteHighlight(record.id)
        } catch (failure) {
          log('Failed to remove highlight:', failure)
        }
      }
      const gone = new Set(onPage.map((record) => record.id))
      records.value = records.value.filter((record) => !gone.has(record.id))
      for (const id of gone) cache.drop(id)
    },
  }
}

export type AnnotationSync = ReturnType<typeof createAnnotationSync>
