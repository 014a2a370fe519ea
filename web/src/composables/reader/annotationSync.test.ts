import { afterEach, describe, expect, it, vi } from 'vitest'
import type { HighlightRecord, Id, NewHighlight } from '@/api/types'
import type { Point } from '@/domain/reader/annotationRecords'
import { strokeRecord } from '@/testing/records'
import { createAnnotationSync } from './annotationSync'

/** The service's highlights in memory; creates can be held back or failed, one by one. */
function fakeService(initial: HighlightRecord[] = []) {
  const stored = new Map<Id, HighlightRecord>(initial.map((record) => [record.id, record]))
  let nextId = 500
  const held: (() => void)[] = []
  const behaviour = { hold: false, failCreates: 0 }
  const api = {
    getHighlights: vi.fn(async () => [...stored.values()]),
    createHighlight: vi.fn(async (body: NewHighlight) => {
      if (behaviour.hold) await new Promise<void>((resolve) => held.push(resolve))
      if (behaviour.failCreates > 0) {
        behaviour.failCreates--
        throw new Error('offline')
      }
      const record = { ...body, id: nextId++, created_at: '2026-12-14T10:00:00Z' }
      stored.set(record.id, record)
      return record
    }),
    deleteHighlight: vi.fn(async (id: Id) => {
      stored.delete(id)
      return { ok: true }
    }),
  }
  return {
    api,
    behaviour,
    stored: () => [...stored.values()],
    release: async () => {
      behaviour.hold = false
      held.splice(0).forEach((resolve) => resolve())
      await vi.waitFor(() =>
        expect(api.createHighlight.mock.settledResults.every((r) => r.type !== 'incomplete')).toBe(true),
      )
      await new Promise((resolve) => setTimeout(resolve))
    },
  }
}

const line: Point[] = [
  [10, 50],
  [20, 50],
  [30, 50],
]
const pen = { brush: 'pen' as const, color: '#1D4ED8', size: 2.5 }
const segmentsOf = (record: { text: string }) => {
  const payload = JSON.parse(record.text)
  return payload.segments ?? [payload.points]
}
const log = () => undefined

afterEach(() => vi.restoreAllMocks())

describe('saving strokes', () => {
  it('shows a stroke at once and then replaces it by the service record, keeping its display key', async () => {
    const service = fakeService()
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    const saving = sync.addStroke(3, line, pen)
    expect(sync.records.value).toEqual([expect.objectContaining({ id: 'unsaved-1', page_number: 3 })])
    await saving
    expect(sync.records.value).toEqual([
      expect.objectContaining({ id: 500, clientKey: 'unsaved-1', book_id: '7' }),
    ])
    expect(service.stored()).toHaveLength(1)
  })

  it('saves nothing for a tap', () => {
    const service = fakeService()
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    expect(sync.addStroke(1, [[5, 5]], pen)).toBeNull()
    expect(sync.records.value).toEqual([])
  })

  it('keeps a stroke whose save failed and sends it again with the next flush', async () => {
    const service = fakeService()
    service.behaviour.failCreates = 1
    const failures: string[] = []
    const sync = createAnnotationSync({
      bookId: '7',
      api: service.api,
      log: (message) => failures.push(message),
    })
    await sync.addStroke(1, line, pen)
    expect(failures).toEqual(['Failed to add highlight:'])
    expect(sync.records.value).toEqual([expect.objectContaining({ id: 'unsaved-1' })])
    await sync.flush()
    expect(service.stored()).toHaveLength(1)
    expect(sync.records.value).toEqual([expect.objectContaining({ id: 500, clientKey: 'unsaved-1' })])
  })
})

describe('reconciling the eraser and Clear page with saves in flight', () => {
  it('erasing a stroke whose save is in flight ends with exactly the cut version on the service', async () => {
    const service = fakeService()
    service.behaviour.hold = true
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    sync.addStroke(1, line, pen)
    expect(sync.eraseAt(1, [20, 50], 1, 1)).toBe(true)
    const flushing = sync.flush()
    await service.release()
    await flushing
    const stored = service.stored()
    expect(stored).toHaveLength(1)
    expect(segmentsOf(stored[0])).toHaveLength(2)
    expect(sync.records.value).toEqual([
      expect.objectContaining({ id: stored[0].id, clientKey: 'unsaved-1' }),
    ])
  })

  it('cutting a loaded stroke deletes it and saves the cut copy under its old display key', async () => {
    const service = fakeService([strokeRecord(line, { id: 41 })])
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    await sync.load()
    sync.eraseAt(1, [30, 50], 1, 1)
    await sync.flush()
    const stored = service.stored()
    expect(stored.map((record) => record.id)).toEqual([500])
    expect(segmentsOf(stored[0])).toHaveLength(1)
    expect(sync.records.value[0]).toMatchObject({ id: 500, clientKey: '41' })
  })

  it('Clear page during a pending save leaves nothing on the service', async () => {
    const service = fakeService([strokeRecord(line, { id: 41 }), strokeRecord(line, { id: 42, page: 2 })])
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    await sync.load()
    service.behaviour.hold = true
    sync.addStroke(
      1,
      [
        [1, 1],
        [5, 5],
      ],
      pen,
    )
    await sync.clearPage(1)
    expect(sync.records.value.map((record) => record.id)).toEqual([42])
    await service.release()
    expect(service.stored().map((record) => record.id)).toEqual([42])
  })

  it('a flush asked for while one runs runs again, so deletions marked meanwhile are sent', async () => {
    const service = fakeService([
      strokeRecord(
        [
          [10, 10],
          [20, 10],
        ],
        { id: 41 },
      ),
      strokeRecord(
        [
          [10, 80],
          [20, 80],
        ],
        { id: 42 },
      ),
    ])
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    await sync.load()
    service.behaviour.hold = true
    sync.addStroke(1, line, pen)
    sync.eraseAt(1, [20, 10], 1, 1)
    const first = sync.flush()
    sync.eraseAt(1, [20, 80], 1, 1)
    const second = sync.flush()
    await service.release()
    await Promise.all([first, second])
    expect(
      service
        .stored()
        .map((record) => segmentsOf(record)[0][0][1])
        .sort(),
    ).toEqual([10, 50, 80])
    expect(service.api.deleteHighlight).toHaveBeenCalledWith(41)
    expect(service.api.deleteHighlight).toHaveBeenCalledWith(42)
    expect(sync.records.value.every((record) => typeof record.id === 'number')).toBe(true)
  })
})

describe('text notes', () => {
  it('stores the trimmed body with the font size and estimated box', async () => {
    const service = fakeService()
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    await sync.addNote(2, [40.4, 60.6], '  Check dose  ', 4.5, '#F59E0B')
    expect(service.api.createHighlight).toHaveBeenCalledWith({
      book_id: '7',
      page_number: 2,
      text: '{"type":"text","body":"Check dose","fontSize":3.4}',
      color: '#F59E0B',
      x_percent: 40,
      y_percent: 61,
      w_percent: 22,
      h_percent: 10,
    })
    expect(await sync.addNote(2, [1, 1], '   ', 2.5, '#F59E0B')).toBe(false)
    expect(service.api.createHighlight).toHaveBeenCalledTimes(1)
  })

  it('keeps a note whose save failed and sends it with the next flush', async () => {
    const service = fakeService()
    service.behaviour.failCreates = 1
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    await sync.addNote(2, [40, 60], 'Keep me', 2.5, '#F59E0B')
    expect(sync.records.value).toEqual([expect.objectContaining({ id: 'unsaved-1', page_number: 2 })])
    await sync.flush()
    expect(service.stored()).toEqual([
      expect.objectContaining({ text: '{"type":"text","body":"Keep me","fontSize":2.6}' }),
    ])
  })
})
