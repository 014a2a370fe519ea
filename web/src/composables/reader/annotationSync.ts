// A book's annotations during one reader visit, kept consistent with the
// service. Strokes and notes show at once as unsaved records and are saved in
// the background; the eraser and Clear page may act on a record whose save is
// still in flight, so every save checks on its answer that the screen still
// shows exactly what it sent, and deletes its copy otherwise. Deletions and
// unsaved records go out in one flush at a time; whatever could not be sent
// stays pending for the next flush, and every change of what is pending is
// reported so that it can be kept beyond the visit. Every edit is also a step
// of the visit's undo history; undone and redone marks go out like new ones.
//   const sync = createAnnotationSync({ bookId: '12', api: readerApi, onPendingChange: keep })
//   await sync.load(); sync.addStroke(3, points, { brush: 'pen', color, size }); await sync.flush()
import { ref, shallowRef } from 'vue'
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
import {
  type EraseTrail,
  type HistoryStep,
  createAnnotationHistory,
  createEraseTrail,
  historyMark,
  replaceMarks,
} from '@/domain/reader/annotationHistory'
import { noteFontSize, noteSizeEstimate } from '@/domain/reader/textNotes'
import { type UnsentMarks, type UnsentRecord, sameMark } from '@/domain/reader/unsentMarks'
import { errorStatus } from '@/api/client'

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
  /** What is not on the service yet changed (also when it became nothing). */
  onPendingChange?: (pending: UnsentMarks) => void
  /** A save or deletion failed; it waits for the next flush. */
  onSendFailed?: () => void
}

export interface BrushChoice {
  brush: Brush
  color: string
  size: number
}

type UnsavedFields = Omit<AnnotationRecord, 'id' | 'clientKey' | 'created_at' | 'book_id'>

function unsentFields(record: AnnotationRecord): UnsentRecord {
  const { page_number, text, color, x_percent, y_percent, w_percent, h_percent } = record
  return { page_number, text, color, x_percent, y_percent, w_percent, h_percent }
}

export function createAnnotationSync(options: AnnotationSyncOptions) {
  const { api, bookId } = options
  const log = options.log ?? ((message: string, failure: unknown) => console.error(message, failure))
  const records = shallowRef<AnnotationRecord[]>([])
  const cache = new AnnotationCache()
  let unsavedCounter = 0
  /** Service ids to delete at the next flush. */
  let marked: Id[] = []
  /** Service ids whose DELETE is on its way. */
  const deleting = new Set<Id>()
  /** Every service id this visit took off the screen, so a late list answer cannot bring one back. */
  const removed = new Set<string>()
  /** Unsaved ids of records kept from an earlier visit, not yet compared with the service's list. */
  const restored = new Set<Id>()
  let running: Promise<void> | null = null
  let again: Promise<void> | null = null
  const history = createAnnotationHistory()
  /** The eraser drag under way, gathered into one history step when it ends. */
  let trail: EraseTrail | null = null
  const canUndo = ref(false)
  const canRedo = ref(false)

  const nextUnsavedId = () => `${UNSAVED_ID_PREFIX}${++unsavedCounter}`
  const indexOf = (id: Id) => records.value.findIndex((record) => record.id === id)

  function pending(): UnsentMarks {
    return {
      records: records.value.filter((record) => isUnsavedId(record.id)).map(unsentFields),
      deletions: [...marked, ...deleting],
    }
  }

  function pendingChanged(): void {
    options.onPendingChange?.(pending())
  }

  function sendFailed(message: string, failure: unknown): void {
    log(message, failure)
    options.onSendFailed?.()
  }

  /** Put `record` at `index`; an entry with its id that came in with the list meanwhile goes. */
  function replaceAt(index: number, record: AnnotationRecord): void {
    const list: AnnotationRecord[] = []
    records.value.forEach((entry, at) => {
      if (at === index) list.push(record)
      else if (entry.id !== record.id) list.push(entry)
    })
    records.value = list
  }

  function markRemoved(id: Id): void {
    if (!isUnsavedId(id)) removed.add(String(id))
  }

  function requestBody(record: AnnotationRecord): NewHighlight {
    return { book_id: bookId, ...unsentFields(record) }
  }

  /**
   * DELETE a service record. A record the service no longer has counts as
   * deleted; any other failure keeps the id for the next flush.
   */
  async function sendDeletion(id: Id, failureMessage: string): Promise<void> {
    markRemoved(id)
    deleting.add(id)
    pendingChanged()
    try {
      await api.deleteHighlight(id)
    } catch (failure) {
      if (errorStatus(failure) !== 404) {
        marked.push(id)
        sendFailed(failureMessage, failure)
      }
    } finally {
      deleting.delete(id)
      pendingChanged()
    }
  }

  /**
   * Save an unsaved record as it is now. On the answer, the service's record takes
   * its place only when the screen still shows what was sent; when the record
   * was erased, cut or cleared meanwhile the created copy is deleted again (the
   * flush saves whatever the screen shows). A failed save leaves the record
   * unsaved for the next flush. Answers whether the save went through.
   */
  async function save(local: AnnotationRecord, failureMessage: string): Promise<boolean> {
    let saved: HighlightRecord
    try {
      saved = await api.createHighlight(requestBody(local))
    } catch (failure) {
      sendFailed(failureMessage, failure)
      pendingChanged()
      return false
    }
    restored.delete(local.id)
    const index = indexOf(local.id)
    if (index < 0 || records.value[index].text !== local.text) {
      void sendDeletion(saved.id, 'Failed to erase highlight:')
      return true
    }
    cache.move(local.id, saved.id)
    replaceAt(index, { ...saved, clientKey: local.clientKey })
    pendingChanged()
    return true
  }

  function newUnsaved(fields: UnsavedFields): AnnotationRecord {
    const id = nextUnsavedId()
    return { ...fields, id, clientKey: id, book_id: bookId, created_at: '' }
  }

  function appendUnsaved(fields: UnsavedFields): AnnotationRecord {
    const local = newUnsaved(fields)
    records.value = [...records.value, local]
    return local
  }

  function remember(step: HistoryStep): void {
    history.record(step)
    canUndo.value = history.canUndo
    canRedo.value = history.canRedo
  }

  /** Close the eraser drag under way into one history step. */
  function endErase(): void {
    const drag = trail
    trail = null
    if (drag) remember(drag.step())
  }

  /**
   * Apply a change from the history. Marks taken out are removed like erased
   * ones (service ids deleted at the next flush); marks brought back are new
   * unsaved records, saved by the next flush.
   */
  function applyChange(change: HistoryStep | null): boolean {
    canUndo.value = history.canUndo
    canRedo.value = history.canRedo
    if (!change) return false
    const result = replaceMarks(records.value, change, (mark) => {
      const local = newUnsaved(mark.content)
      cache.store(local, mark.parsed)
      return local
    })
    for (const record of result.gone) {
      cache.drop(record.id)
      markRemoved(record.id)
      if (!isUnsavedId(record.id)) marked.push(record.id)
    }
    records.value = result.records
    pendingChanged()
    return true
  }

  /**
   * Send pending deletions (in parallel) and unsaved records (one by one). A
   * call while a flush runs is served by one more flush right after it, so work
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
    pendingChanged()
    running = (async () => {
      await Promise.all(deletions.map((id) => sendDeletion(id, 'Failed to erase highlight:')))
      for (const taken of locals) {
        const current = records.value[indexOf(taken.id)]
        if (!current) continue
        // An unsaved rectangle is an old highlight that undo brought back.
        if (cache.read(current).kind !== 'none') await save(current, 'Failed to save erased stroke:')
        else remove(current.id)
      }
    })().finally(() => {
      running = null
      pendingChanged()
    })
    return running
  }

  function remove(id: Id): void {
    records.value = records.value.filter((record) => record.id !== id)
    cache.drop(id)
  }

  return {
    records,
    cache,
    pending,
    canUndo,
    canRedo,

    /**
     * Load the book's records and merge them with what this visit already
     * holds: marks made before the list arrived stay, and records this visit
     * deleted stay gone. A failure leaves the list as it was.
     */
    async load(): Promise<void> {
      let answer: HighlightRecord[] = []
      try {
        const loaded = await api.getHighlights(bookId)
        answer = Array.isArray(loaded) ? loaded : []
      } catch (failure) {
        log('Failed to load highlights:', failure)
      }
      const held = new Set(records.value.map((record) => String(record.id)))
      const fresh = answer.filter((record) => !held.has(String(record.id)) && !removed.has(String(record.id)))
      // A kept record the service already holds reached it as the last visit closed.
      const arrived = records.value.filter(
        (record) => restored.has(record.id) && answer.some((loaded) => sameMark(loaded, record)),
      )
      for (const record of arrived) {
        restored.delete(record.id)
        cache.drop(record.id)
      }
      const gone = new Set(arrived.map((record) => record.id))
      records.value = [...fresh, ...records.value.filter((record) => !gone.has(record.id))]
      restored.clear()
      if (gone.size > 0) pendingChanged()
    },

    /**
     * Take up marks an earlier visit could not send: their records show as
     * unsaved ones and their deletions wait for the next flush.
     */
    restore(kept: UnsentMarks): void {
      for (const id of kept.deletions) {
        if (marked.includes(id)) continue
        marked.push(id)
        markRemoved(id)
      }
      records.value = records.value.filter((record) => !removed.has(String(record.id)))
      for (const record of kept.records) restored.add(appendUnsaved(record).id)
      pendingChanged()
    },

    /**
     * A finished stroke: shown at once as an unsaved record and saved. When the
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
      const parsed = { kind: 'stroke' as const, stroke }
      cache.store(local, parsed)
      remember({ removed: [], added: [historyMark(local, parsed)] })
      pendingChanged()
      // The service gets the box of the points as drawn, before rounding.
      return save({ ...local, ...strokeBox(boundsOf([points])) }, 'Failed to add highlight:')
    },

    /**
     * A text note pinned at (x, y): shown at once as an unsaved record and
     * saved like a stroke, so Clear page and the next flush treat it the same.
     */
    async addNote(page: number, pin: Point, body: string, size: number, accent: string): Promise<boolean> {
      const trimmed = body.trim()
      if (!trimmed) return false
      const fontSize = noteFontSize(size)
      const estimate = noteSizeEstimate(trimmed, fontSize)
      const note = { body: trimmed, fontSize }
      const local = appendUnsaved({
        page_number: page,
        text: notePayload(note),
        color: accent,
        x_percent: Math.round(pin[0]),
        y_percent: Math.round(pin[1]),
        w_percent: Math.round(estimate.w),
        h_percent: Math.round(estimate.h),
      })
      const parsed = { kind: 'text' as const, note }
      cache.store(local, parsed)
      remember({ removed: [], added: [historyMark(local, parsed)] })
      pendingChanged()
      return save(local, 'Failed to add text note:')
    },

    /**
     * One eraser circle at p on a page; answers whether anything changed. The
     * circles of one drag make one history step, closed by `endErase`.
     */
    eraseAt(page: number, p: Point, radius: number, aspect: number): boolean {
      const context: EraseContext = { page, radius, aspect, cache, nextUnsavedId }
      const result = eraseAt(records.value, p, context)
      if (!result.changed) return false
      for (const id of result.deleted) markRemoved(id)
      marked.push(...result.deleted)
      records.value = result.records
      trail ??= createEraseTrail()
      for (const erased of result.changes)
        trail.change(erased.before, erased.beforeParsed, erased.after, erased.afterParsed)
      return true
    },

    endErase,

    /** Take the last step back; answers whether there was one. The caller flushes soon after. */
    undo(): boolean {
      endErase()
      return applyChange(history.undo())
    },

    /** Make the last undone step again; answers whether there was one. */
    redo(): boolean {
      endErase()
      return applyChange(history.redo())
    },

    flush,

    /**
     * Take every record of a page off the screen at once, then delete the
     * service ones one by one. Saves still on their way find their record gone
     * and delete what they created, whatever order the answers come in.
     */
    async clearPage(page: number): Promise<void> {
      const onPage = records.value.filter((record) => record.page_number === page)
      if (onPage.length === 0) return
      remember({ removed: onPage.map((record) => historyMark(record, cache.read(record))), added: [] })
      records.value = records.value.filter((record) => record.page_number !== page)
      for (const record of onPage) {
        cache.drop(record.id)
        markRemoved(record.id)
      }
      pendingChanged()
      for (const record of onPage) {
        if (!isUnsavedId(record.id)) await sendDeletion(record.id, 'Failed to remove highlight:')
      }
    },
  }
}

export type AnnotationSync = ReturnType<typeof createAnnotationSync>
