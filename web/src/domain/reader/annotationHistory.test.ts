import { describe, expect, it } from 'vitest'
import { noteRecord, strokeRecord } from '@/testing/records'
import { type AnnotationRecord, parseAnnotation } from './annotationRecords'
import {
  createAnnotationHistory,
  createEraseTrail,
  historyMark,
  replaceMarks,
  type HistoryStep,
} from './annotationHistory'

const markOf = (record: AnnotationRecord) => historyMark(record, parseAnnotation(record))
const made = (mark: ReturnType<typeof markOf>): AnnotationRecord => ({
  ...mark.content,
  id: `unsaved-${mark.content.text}`,
  book_id: '1',
  created_at: '',
})
const step = (removed: AnnotationRecord[], added: AnnotationRecord[]): HistoryStep => ({
  removed: removed.map(markOf),
  added: added.map(markOf),
})

describe('replaceMarks', () => {
  const first = strokeRecord(
    [
      [1, 1],
      [9, 9],
    ],
    { id: 1 },
  )
  const middle = strokeRecord(
    [
      [2, 2],
      [8, 8],
    ],
    { id: 2 },
  )
  const last = strokeRecord(
    [
      [3, 3],
      [7, 7],
    ],
    { id: 3 },
  )

  it('finds marks by content whatever their id, and brings new ones back where the first went', () => {
    const piece = strokeRecord(
      [
        [4, 4],
        [5, 5],
      ],
      { id: 'unsaved-9' },
    )
    const sameAsMiddleUnderAnotherId = { ...middle, id: 77 }
    const result = replaceMarks([first, sameAsMiddleUnderAnotherId, last], step([middle], [piece]), made)
    expect(result.gone).toEqual([sameAsMiddleUnderAnotherId])
    expect(result.records.map((record) => record.id)).toEqual([1, `unsaved-${piece.text}`, 3])
  })

  it('tells two notes with the same text apart by their pin, and skips a mark that is not there', () => {
    const left = noteRecord([10, 10], 'same', { id: 1 })
    const right = noteRecord([60, 10], 'same', { id: 2 })
    const elsewhere = noteRecord([30, 30], 'never shown', { id: 3 })
    const result = replaceMarks([left, right], step([right, elsewhere], []), made)
    expect(result.gone.map((record) => record.id)).toEqual([2])
    expect(result.records.map((record) => record.id)).toEqual([1])
  })

  it('takes a stroke whose box the service rounded otherwise for the same mark', () => {
    const served = { ...first, id: 500, x_percent: 2 }
    expect(replaceMarks([served], step([first], []), made).gone).toEqual([served])
  })

  it('appends marks brought back when nothing is taken out', () => {
    const result = replaceMarks([first], step([], [last]), made)
    expect(result.records.map((record) => record.id)).toEqual([1, `unsaved-${last.text}`])
  })
})

describe('createAnnotationHistory', () => {
  const a = step([], [noteRecord([1, 1], 'a')])
  const b = step([], [noteRecord([2, 2], 'b')])

  it('undoes last first, redoes in turn, and a new edit ends what could be redone', () => {
    const history = createAnnotationHistory()
    history.record(a)
    history.record(b)
    expect(history.undo()).toEqual({ removed: b.added, added: [] })
    expect(history.undo()).toEqual({ removed: a.added, added: [] })
    expect(history.undo()).toBeNull()
    expect(history.redo()).toBe(a)
    expect(history.canRedo).toBe(true)
    history.record(b)
    expect(history.canRedo).toBe(false)
    expect(history.redo()).toBeNull()
  })

  it('keeps no empty step and forgets the oldest beyond its limit', () => {
    const history = createAnnotationHistory(1)
    history.record({ removed: [], added: [] })
    expect(history.canUndo).toBe(false)
    history.record(a)
    history.record(b)
    expect(history.undo()?.removed).toBe(b.added)
    expect(history.canUndo).toBe(false)
  })
})

describe('createEraseTrail', () => {
  const original = strokeRecord(
    [
      [10, 50],
      [50, 50],
      [90, 50],
    ],
    { id: 41 },
  )
  const once: AnnotationRecord = {
    ...strokeRecord([
      [
        [10, 50],
        [40, 50],
      ],
      [
        [60, 50],
        [90, 50],
      ],
    ]),
    id: 'unsaved-1',
    clientKey: '41',
  }
  const twice: AnnotationRecord = {
    ...strokeRecord([
      [10, 50],
      [30, 50],
    ]),
    id: 'unsaved-1',
    clientKey: '41',
  }
  const note = noteRecord([20, 20], 'gone', { id: 42 })
  const texts = (drag: HistoryStep) => ({
    removed: drag.removed.map((mark) => mark.content.text),
    added: drag.added.map((mark) => mark.content.text),
  })

  it('makes one change of a whole drag: each record as it was before, and what is left of it at the end', () => {
    const trail = createEraseTrail()
    trail.change(original, parseAnnotation(original), once, parseAnnotation(once))
    trail.change(note, parseAnnotation(note), null, null)
    trail.change(once, parseAnnotation(once), twice, parseAnnotation(twice))
    expect(texts(trail.step())).toEqual({ removed: [original.text, note.text], added: [twice.text] })
  })

  it('is not misled by a piece the service saved during the drag and the eraser then cut again', () => {
    const trail = createEraseTrail()
    trail.change(original, parseAnnotation(original), once, parseAnnotation(once))
    const saved = { ...once, id: 500 }
    trail.change(saved, parseAnnotation(saved), twice, parseAnnotation(twice))
    expect(texts(trail.step())).toEqual({ removed: [original.text], added: [twice.text] })
  })
})
