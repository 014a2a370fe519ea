import { afterEach, describe, expect, it, vi } from 'vitest'
import type { HighlightRecord, Id, NewHighlight } from '@/api/types'
import type { Point } from '@/domain/reader/annotationRecords'
import { rectangleRecord, strokeRecord } from '@/testing/records'
import { createAnnotationSync } from './annotationSync'

type CallKind = 'list' | 'create' | 'delete'

/**
 * The service's highlights in memory. Every call is carried out when it
 * arrives; its answer can be held until the test lets it through (in the order
 * it chooses), and calls can be made to fail a number of times.
 */
function fakeService(initial: HighlightRecord[] = []) {
  const stored = new Map<Id, HighlightRecord>(initial.map((record) => [record.id, record]))
  let nextId = 500
  const held: Record<CallKind, (() => void)[]> = { list: [], create: [], delete: [] }
  const behaviour = {
    hold: false,
    holdList: false,
    holdDeletes: false,
    failCreates: 0,
    failDeletes: 0,
  }
  const holding: Record<CallKind, () => boolean> = {
    list: () => behaviour.holdList,
    create: () => behaviour.hold,
    delete: () => behaviour.holdDeletes,
  }
  const answerLater = async (kind: CallKind) => {
    if (holding[kind]()) await new Promise<void>((resolve) => held[kind].push(resolve))
  }
  const api = {
    getHighlights: vi.fn(async () => {
      const list = [...stored.values()]
      await answerLater('list')
      return list
    }),
    createHighlight: vi.fn(async (body: NewHighlight) => {
      const failing = behaviour.failCreates > 0
      if (failing) behaviour.failCreates--
      const record = failing ? null : { ...body, id: nextId++, created_at: '2026-12-14T10:00:00Z' }
      if (record) stored.set(record.id, record)
      await answerLater('create')
      if (!record) throw new Error('offline')
      return record
    }),
    deleteHighlight: vi.fn(async (id: Id) => {
      const failing = behaviour.failDeletes > 0
      if (failing) behaviour.failDeletes--
      const found = !failing && stored.delete(id)
      await answerLater('delete')
      if (failing) throw new Error('offline')
      if (!found) throw Object.assign(new Error('gone'), { response: { status: 404 } })
      return { ok: true }
    }),
  }
  const settle = () => new Promise((resolve) => setTimeout(resolve))
  return {
    api,
    behaviour,
    stored: () => [...stored.values()],
    /** Let the held calls of one kind answer (and stop holding that kind). */
    async answer(kind: CallKind) {
      if (kind === 'create') behaviour.hold = false
      if (kind === 'delete') behaviour.holdDeletes = false
      if (kind === 'list') behaviour.holdList = false
      held[kind].splice(0).forEach((resolve) => resolve())
      await settle()
      await settle()
    },
    /** Let every held create answer and wait until they have. */
    async release() {
      behaviour.hold = false
      held.create.splice(0).forEach((resolve) => resolve())
      await vi.waitFor(() =>
        expect(api.createHighlight.mock.settledResults.every((r) => r.type !== 'incomplete')).toBe(true),
      )
      await settle()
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

const dot: Point[] = [
  [1, 1],
  [5, 5],
]

type Service = ReturnType<typeof fakeService>

describe('Clear page while a stroke is still being saved', () => {
  /** Page 1 holds service record 41 and a stroke whose save is held; page 2 holds 42. */
  async function pageWithStrokeInFlight() {
    const service = fakeService([strokeRecord(line, { id: 41 }), strokeRecord(line, { id: 42, page: 2 })])
    const failures: string[] = []
    const sync = createAnnotationSync({
      bookId: '7',
      api: service.api,
      log: (message) => failures.push(message),
    })
    await sync.load()
    service.behaviour.hold = true
    sync.addStroke(1, dot, pen)
    return { service, sync, failures }
  }

  it.each<[string, (service: Service, clear: () => Promise<void>) => Promise<void>]>([
    [
      'answers before Clear page',
      async (service, clear) => {
        await service.answer('create')
        await clear()
      },
    ],
    [
      'answers while Clear page is deleting',
      async (service, clear) => {
        service.behaviour.holdDeletes = true
        const clearing = clear()
        await service.answer('create')
        await service.answer('delete')
        await clearing
      },
    ],
    [
      'answers after Clear page',
      async (service, clear) => {
        await clear()
        await service.answer('create')
      },
    ],
    [
      'fails after Clear page',
      async (service, clear) => {
        service.behaviour.failCreates = 1
        await clear()
        await service.answer('create')
      },
    ],
  ])('a save that %s leaves no mark of the page on screen or service', async (_order, run) => {
    const { service, sync } = await pageWithStrokeInFlight()
    await run(service, () => sync.clearPage(1))
    await sync.flush()
    expect(sync.records.value.map((record) => record.id)).toEqual([42])
    expect(service.stored().map((record) => record.id)).toEqual([42])
    expect(sync.pending()).toEqual({ records: [], deletions: [] })
  })

  it('takes the page off the screen at once, before any deletion answers', async () => {
    const { service, sync } = await pageWithStrokeInFlight()
    service.behaviour.holdDeletes = true
    void sync.clearPage(1)
    expect(sync.records.value.filter((record) => record.page_number === 1)).toEqual([])
    await service.answer('delete')
    await service.answer('create')
  })

  it.each<[string, string, (service: Service, clear: () => Promise<void>) => Promise<void>]>([
    [
      'the deletion of a service record',
      'Failed to remove highlight:',
      async (service, clear) => {
        service.behaviour.failDeletes = 1
        await clear()
        await service.answer('create')
      },
    ],
    [
      'the deletion of a late save’s copy',
      'Failed to erase highlight:',
      async (service, clear) => {
        await clear()
        service.behaviour.failDeletes = 1
        await service.answer('create')
      },
    ],
  ])('keeps %s that failed and sends it at the next flush', async (_case, message, run) => {
    const { service, sync, failures } = await pageWithStrokeInFlight()
    await run(service, () => sync.clearPage(1))
    expect(failures).toEqual([message])
    expect(sync.pending().deletions).toHaveLength(1)
    expect(service.stored()).toHaveLength(2)
    await sync.flush()
    expect(service.stored().map((record) => record.id)).toEqual([42])
    expect(sync.pending().deletions).toEqual([])
  })
})

describe('marks made before the list has loaded', () => {
  it.each<[string, 'load first' | 'draw first', CallKind[]]>([
    ['the save answers before the list', 'load first', ['create', 'list']],
    ['the list answers before the save', 'load first', ['list', 'create']],
    ['the list, taken after the save arrived, answers first', 'draw first', ['list', 'create']],
  ])('stay on screen and on the service when %s, without doubles', async (_order, start, answers) => {
    const service = fakeService([strokeRecord(line, { id: 41 })])
    service.behaviour.holdList = true
    service.behaviour.hold = true
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    let loading: Promise<void> = Promise.resolve()
    if (start === 'load first') loading = sync.load()
    sync.addStroke(1, dot, pen)
    if (start === 'draw first') loading = sync.load()
    for (const kind of answers) await service.answer(kind)
    await loading
    await sync.flush()
    expect(sync.records.value.map((record) => record.id).sort()).toEqual([41, 500])
    expect(
      service
        .stored()
        .map((record) => record.id)
        .sort(),
    ).toEqual([41, 500])
    expect(service.api.deleteHighlight).not.toHaveBeenCalled()
  })

  it('a record erased before the list answers does not come back with it', async () => {
    const service = fakeService()
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    await sync.addStroke(1, line, pen)
    service.behaviour.holdList = true
    const loading = sync.load()
    sync.eraseAt(1, [20, 50], 30, 1)
    await sync.flush()
    await service.answer('list')
    await loading
    expect(sync.records.value).toEqual([])
    expect(service.stored()).toEqual([])
  })
})

describe('failed deletions', () => {
  it('a cut stroke whose old copy could not be deleted is not doubled after the next flush', async () => {
    const service = fakeService([strokeRecord(line, { id: 41 })])
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    await sync.load()
    service.behaviour.failDeletes = 1
    sync.eraseAt(1, [20, 50], 1, 1)
    await sync.flush()
    expect(service.stored()).toHaveLength(2)
    expect(sync.pending()).toEqual({ records: [], deletions: [41] })
    await sync.flush()
    const stored = service.stored()
    expect(stored).toHaveLength(1)
    expect(segmentsOf(stored[0])).toHaveLength(2)
  })

  it('a record the service no longer has counts as deleted', async () => {
    const service = fakeService()
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    sync.restore({ records: [], deletions: [77] })
    await sync.flush()
    expect(service.api.deleteHighlight).toHaveBeenCalledWith(77)
    expect(sync.pending().deletions).toEqual([])
  })
})

describe('marks kept from an earlier visit', () => {
  const kept = (record: HighlightRecord) => {
    const { page_number, text, color, x_percent, y_percent, w_percent, h_percent } = record
    return { page_number, text, color, x_percent, y_percent, w_percent, h_percent }
  }

  it('reports what is not sent yet after every change, and nothing once all is sent', async () => {
    const service = fakeService([strokeRecord(line, { id: 41 })])
    service.behaviour.failCreates = 1
    service.behaviour.failDeletes = 1
    const reports: unknown[] = []
    const failed = vi.fn()
    const sync = createAnnotationSync({
      bookId: '7',
      api: service.api,
      log,
      onPendingChange: (pending) => reports.push(pending),
      onSendFailed: failed,
    })
    await sync.load()
    await sync.addStroke(2, dot, pen)
    await sync.clearPage(1)
    expect(failed).toHaveBeenCalledTimes(2)
    expect(reports.at(-1)).toEqual({
      records: [expect.objectContaining({ page_number: 2, color: pen.color })],
      deletions: [41],
    })
    await sync.flush()
    expect(reports.at(-1)).toEqual({ records: [], deletions: [] })
    expect(service.stored().map((record) => record.page_number)).toEqual([2])
  })

  it('shows kept records at once, sends them and the kept deletions, and skips what already arrived', async () => {
    const arrived = strokeRecord(dot, { id: 43, page: 3 })
    const service = fakeService([strokeRecord(line, { id: 41 }), arrived])
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    const waiting = strokeRecord(line, { id: 0, page: 2, color: '#DC2626' })
    sync.restore({ records: [kept(waiting), kept(arrived)], deletions: [41] })
    expect(sync.records.value.map((record) => record.page_number)).toEqual([2, 3])
    await sync.load()
    await sync.flush()
    expect(service.api.createHighlight).toHaveBeenCalledTimes(1)
    expect(service.stored().map((record) => [record.id, record.page_number])).toEqual([
      [43, 3],
      [500, 2],
    ])
    expect(sync.records.value.map((record) => record.id).sort()).toEqual([43, 500])
    expect(sync.pending()).toEqual({ records: [], deletions: [] })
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

describe('undo and redo', () => {
  const texts = (records: readonly { text: string }[]) => records.map((record) => record.text).sort()
  /** A line from x 10 to 30 with a point at every unit, so a cut leaves a piece on each side. */
  const denseLine = Array.from({ length: 21 }, (_, i): Point => [10 + i, 50])
  /** A drag of the eraser down through the middle of the dense line: one cut, then wider ones. */
  function eraseThroughLine(sync: ReturnType<typeof createAnnotationSync>) {
    for (const y of [46, 48, 50, 52, 54]) sync.eraseAt(1, [20, y], 1, 1)
    sync.endErase()
  }

  it('takes a stroke back and makes it again, on screen and on the service', async () => {
    const service = fakeService()
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    await sync.addStroke(1, line, pen)
    expect(sync.undo()).toBe(true)
    expect(sync.records.value).toEqual([])
    await sync.flush()
    expect(service.stored()).toEqual([])
    expect(sync.redo()).toBe(true)
    await sync.flush()
    expect(service.stored().map(segmentsOf)).toEqual([[line]])
    expect(sync.records.value).toEqual([expect.objectContaining({ id: 501, page_number: 1 })])
    expect(sync.pending()).toEqual({ records: [], deletions: [] })
  })

  it('an undone stroke whose save is still in flight leaves nothing on the service', async () => {
    const service = fakeService()
    service.behaviour.hold = true
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    const saving = sync.addStroke(1, line, pen)
    sync.undo()
    await service.release()
    await saving
    await sync.flush()
    expect(service.stored()).toEqual([])
    expect(sync.records.value).toEqual([])
  })

  it('takes a whole eraser drag back: the cut pieces go and the stroke comes back whole', async () => {
    const original = strokeRecord(denseLine, { id: 41 })
    const other = strokeRecord(dot, { id: 42 })
    const service = fakeService([original, other])
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    await sync.load()
    eraseThroughLine(sync)
    await sync.flush()
    const cut = service.stored().find((record) => record.id !== 42)!
    expect(segmentsOf(cut)).toHaveLength(2)

    expect(sync.undo()).toBe(true)
    // Where the pieces were, so it is drawn in its old place among the others.
    expect(sync.records.value.map((record) => record.text)).toEqual([original.text, other.text])
    await sync.flush()
    expect(texts(service.stored())).toEqual(texts([original, other]))

    expect(sync.redo()).toBe(true)
    await sync.flush()
    expect(texts(service.stored())).toEqual(texts([cut, other]))
    expect(sync.pending()).toEqual({ records: [], deletions: [] })
  })

  it('takes back a note’s removal and then its creation, and makes both again', async () => {
    const service = fakeService()
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    await sync.addNote(2, [40, 60], 'Check dose', 2.5, '#F59E0B')
    sync.eraseAt(2, [40, 60], 1, 1)
    sync.endErase()
    await sync.flush()
    expect(service.stored()).toEqual([])
    const noteOnService = [
      expect.objectContaining({
        page_number: 2,
        x_percent: 40,
        y_percent: 60,
        text: expect.stringContaining('Check dose'),
      }),
    ]

    sync.undo()
    await sync.flush()
    expect(service.stored()).toEqual(noteOnService)
    sync.undo()
    await sync.flush()
    expect(service.stored()).toEqual([])
    sync.redo()
    await sync.flush()
    expect(service.stored()).toEqual(noteOnService)
    sync.redo()
    await sync.flush()
    expect(service.stored()).toEqual([])
  })

  it('brings back every mark of a cleared page: an old rectangle, and a stroke that was still being saved', async () => {
    const cleared = [strokeRecord(line, { id: 41 }), rectangleRecord([5, 5, 10, 10], { id: 44 })]
    const service = fakeService([...cleared, strokeRecord(line, { id: 42, page: 2 })])
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    await sync.load()
    service.behaviour.hold = true
    sync.addStroke(1, dot, pen)
    await sync.clearPage(1)
    await service.release()
    expect(service.stored().map((record) => record.id)).toEqual([42])

    sync.undo()
    await sync.flush()
    const onPage = service.stored().filter((record) => record.page_number === 1)
    expect(texts(onPage)).toEqual(texts([...cleared, strokeRecord(dot)]))
    expect(sync.records.value).toHaveLength(4)
    expect(sync.records.value.every((record) => typeof record.id === 'number')).toBe(true)
  })

  it('keeps a mark brought back whose save failed, and sends it at the next flush', async () => {
    const marks = [strokeRecord(line, { id: 41 }), strokeRecord(dot, { id: 43 })]
    const service = fakeService(marks)
    const failures: string[] = []
    const sync = createAnnotationSync({
      bookId: '7',
      api: service.api,
      log: (message) => failures.push(message),
    })
    await sync.load()
    await sync.clearPage(1)
    sync.undo()
    service.behaviour.failCreates = 1
    await sync.flush()
    expect(failures).toEqual(['Failed to save erased stroke:'])
    expect(service.stored()).toHaveLength(1)
    expect(sync.pending().records).toHaveLength(1)
    await sync.flush()
    expect(texts(service.stored())).toEqual(texts(marks))
    expect(sync.pending()).toEqual({ records: [], deletions: [] })
  })

  it('a new edit after an undo ends what could be redone; a drag that erased nothing is no edit', async () => {
    const service = fakeService()
    const sync = createAnnotationSync({ bookId: '7', api: service.api, log })
    await sync.addStroke(1, line, pen)
    sync.undo()
    sync.eraseAt(1, [90, 90], 1, 1)
    sync.endErase()
    expect(sync.canRedo.value).toBe(true)
    await sync.addStroke(1, dot, pen)
    expect([sync.canUndo.value, sync.canRedo.value]).toEqual([true, false])
    expect(sync.redo()).toBe(false)
    await sync.flush()
    expect(service.stored().map(segmentsOf)).toEqual([[dot]])
  })
})
