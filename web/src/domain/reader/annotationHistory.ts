// Undo and redo of annotation edits. A step is what one edit took away and
// what it put in its place (a stroke, a whole eraser drag, a note, Clear page).
// Marks are kept by what they show (page, payload, colour, box), never by
// record id: a mark brought back is a new record on the service, so ids
// change; a step finds its marks in the current list by content when applied.
//   const history = createAnnotationHistory()
//   history.record({ removed: [], added: [historyMark(record, parsed)] })
//   const change = history.undo()   // apply with replaceMarks(records, change, makeRecord)
import type { AnnotationRecord, ParsedAnnotation } from './annotationRecords'
import type { UnsentRecord } from './unsentMarks'

/** A mark as history keeps it; the parsed form comes along so bringing it back parses nothing. */
export interface HistoryMark {
  content: UnsentRecord
  parsed: ParsedAnnotation
}

/** One edit: the marks it took away and the marks it put in their place. */
export interface HistoryStep {
  removed: HistoryMark[]
  added: HistoryMark[]
}

export function historyMark(record: AnnotationRecord, parsed: ParsedAnnotation): HistoryMark {
  const { page_number, text, color, x_percent, y_percent, w_percent, h_percent } = record
  return { content: { page_number, text, color, x_percent, y_percent, w_percent, h_percent }, parsed }
}

type Content = HistoryMark['content']

function sameLook(a: Content, b: Content): boolean {
  return a.page_number === b.page_number && a.text === b.text && a.color === b.color
}

function sameBox(a: Content, b: Content): boolean {
  return (
    a.x_percent === b.x_percent &&
    a.y_percent === b.y_percent &&
    a.w_percent === b.w_percent &&
    a.h_percent === b.h_percent
  )
}

/**
 * Index of the record that shows `mark`, skipping indexes already `taken`; -1
 * when none does. The service may answer a new stroke with a box rounded from
 * the unrounded points, so a record with the same page, payload and colour
 * counts; one with the same box too is preferred (notes differ only by pin).
 */
export function findMark(
  records: readonly AnnotationRecord[],
  mark: HistoryMark,
  taken: ReadonlySet<number>,
): number {
  let lookalike = -1
  for (let i = 0; i < records.length; i++) {
    if (taken.has(i) || !sameLook(records[i], mark.content)) continue
    if (sameBox(records[i], mark.content)) return i
    if (lookalike < 0) lookalike = i
  }
  return lookalike
}

/**
 * The list with `change.removed` taken out and `change.added` made anew (by
 * `make`) where the first removed mark stood, so a stroke brought back keeps
 * its place among the others. Marks no longer found are skipped.
 */
export function replaceMarks(
  records: readonly AnnotationRecord[],
  change: HistoryStep,
  make: (mark: HistoryMark) => AnnotationRecord,
): { records: AnnotationRecord[]; gone: AnnotationRecord[] } {
  const taken = new Set<number>()
  for (const mark of change.removed) {
    const index = findMark(records, mark, taken)
    if (index >= 0) taken.add(index)
  }
  const made = change.added.map(make)
  let at = records.length
  for (const index of taken) at = Math.min(at, index)
  const next: AnnotationRecord[] = []
  const gone: AnnotationRecord[] = []
  records.forEach((record, index) => {
    if (index === at) next.push(...made)
    if (taken.has(index)) gone.push(record)
    else next.push(record)
  })
  if (at === records.length) next.push(...made)
  return { records: next, gone }
}

/**
 * A step without the marks it both took away and put back unchanged. Only
 * strokes are put back by the eraser, and a stroke's box follows from its points.
 */
function withoutUnchanged(step: HistoryStep): HistoryStep {
  const added = [...step.added]
  const removed = step.removed.filter((mark) => {
    const same = added.findIndex((other) => sameLook(other.content, mark.content))
    if (same < 0) return true
    added.splice(same, 1)
    return false
  })
  return { removed, added }
}

/**
 * Follows the records one eraser drag changes so the whole drag is one step:
 * every record as it was before the drag, and what is left of it at the end
 * (a stroke cut again and again is one record changing several times).
 */
export function createEraseTrail() {
  interface Trace {
    before: HistoryMark
    now: HistoryMark | null
  }
  const traces: Trace[] = []
  const byRecord = new Map<AnnotationRecord, Trace>()

  return {
    /** `before` became `after` (null: it went). */
    change(
      before: AnnotationRecord,
      beforeParsed: ParsedAnnotation,
      after: AnnotationRecord | null,
      afterParsed: ParsedAnnotation | null,
    ): void {
      let trace = byRecord.get(before)
      if (trace) byRecord.delete(before)
      else traces.push((trace = { before: historyMark(before, beforeParsed), now: null }))
      trace.now = after && afterParsed ? historyMark(after, afterParsed) : null
      if (after) byRecord.set(after, trace)
    },

    /**
     * The drag as one step. A record the service's answer replaced during the
     * drag starts a second trace; its parts cancel out here.
     */
    step(): HistoryStep {
      return withoutUnchanged({
        removed: traces.map((trace) => trace.before),
        added: traces.flatMap((trace) => (trace.now ? [trace.now] : [])),
      })
    },
  }
}

export type EraseTrail = ReturnType<typeof createEraseTrail>

/** Steps kept per reader visit; the oldest go first beyond this. */
export const HISTORY_LIMIT = 200

export function createAnnotationHistory(limit = HISTORY_LIMIT) {
  const undos: HistoryStep[] = []
  const redos: HistoryStep[] = []

  return {
    get canUndo(): boolean {
      return undos.length > 0
    },
    get canRedo(): boolean {
      return redos.length > 0
    },

    /** A new edit; it ends what could be redone. A step that changed nothing is not kept. */
    record(step: HistoryStep): void {
      if (step.removed.length === 0 && step.added.length === 0) return
      undos.push(step)
      if (undos.length > limit) undos.shift()
      redos.length = 0
    },

    /** The change that takes the last step back (its marks out, the ones it took away back in). */
    undo(): HistoryStep | null {
      const step = undos.pop()
      if (!step) return null
      redos.push(step)
      return { removed: step.added, added: step.removed }
    },

    /** The change that makes the last undone step again. */
    redo(): HistoryStep | null {
      const step = redos.pop()
      if (!step) return null
      undos.push(step)
      return step
    },
  }
}

export type AnnotationHistory = ReturnType<typeof createAnnotationHistory>
