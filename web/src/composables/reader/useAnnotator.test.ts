import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref, shallowRef } from 'vue'
import type { HighlightRecord, NewHighlight } from '@/api/types'
import type { Point } from '@/domain/reader/annotationRecords'
import { noteRecord, strokeRecord } from '@/testing/records'
import { createAnnotationSync } from './annotationSync'
import { UNDO_FLUSH_MS, useAnnotator } from './useAnnotator'

// The page box: 400 × 800 px at the origin, so one percent is 4 px across and 8 px down.
function pageBox() {
  const element = document.createElement('div')
  element.getBoundingClientRect = () => ({
    left: 0,
    top: 0,
    width: 400,
    height: 800,
    right: 400,
    bottom: 800,
    x: 0,
    y: 0,
    toJSON: () => ({}),
  })
  element.setPointerCapture = vi.fn()
  return element
}

function setup(records: HighlightRecord[] = []) {
  let id = 900
  const api = {
    getHighlights: vi.fn(async () => records),
    createHighlight: vi.fn(async (body: NewHighlight) => ({ ...body, id: id++, created_at: '' })),
    deleteHighlight: vi.fn(async () => ({})),
  }
  const box = pageBox()
  const host = {
    state: {
      currentPage: ref(1),
      annotateMode: ref(true),
      toolsOpen: ref(false),
      contentsOpen: ref(false),
      drawing: ref(false),
      readerContainer: shallowRef<HTMLElement | null>(box),
    },
    narrow: ref(false),
  }
  const sync = createAnnotationSync({ bookId: '4', api, log: () => undefined })
  const scope = effectScope()
  const annotator = scope.run(() => useAnnotator(host, sync, { rightToLeft: () => false }))!
  return { api, box, host, sync, annotator, scope }
}

type PointerFields = Partial<Pick<PointerEvent, 'pointerId' | 'pointerType' | 'button' | 'buttons'>> & {
  x: number
  y: number
  coalesced?: [number, number][]
}

function pointer(box: HTMLElement, fields: PointerFields): PointerEvent {
  const base = { pointerId: 1, pointerType: 'mouse', button: 0, buttons: 1, ...fields }
  const event = {
    ...base,
    clientX: fields.x * 4,
    clientY: fields.y * 8,
    currentTarget: box,
    preventDefault: vi.fn(),
    getCoalescedEvents: () =>
      (fields.coalesced ?? []).map(([x, y]) => ({ ...base, clientX: x * 4, clientY: y * 8 })),
  }
  return event as unknown as PointerEvent
}

beforeEach(() => {
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => setTimeout(() => callback(0), 0))
  vi.stubGlobal('cancelAnimationFrame', (handle: number) => clearTimeout(handle))
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.useRealTimers()
})

const sentPoints = (api: ReturnType<typeof setup>['api']) =>
  JSON.parse(api.createHighlight.mock.calls[0][0].text).points

describe('drawing a stroke', () => {
  it('takes the coalesced positions, drops points closer than the brush spacing, and saves on release', async () => {
    const { api, box, annotator, host } = setup()
    annotator.setTool('pen')
    annotator.pointerDown(pointer(box, { x: 10, y: 10 }))
    expect(host.state.drawing.value).toBe(true)
    annotator.pointerMove(
      pointer(box, {
        x: 12,
        y: 10,
        coalesced: [
          [10.05, 10],
          [11, 10],
          [12, 10],
        ],
      }),
    )
    annotator.pointerEnd(pointer(box, { x: 12, y: 10 }))
    expect(sentPoints(api)).toEqual([
      [10, 10],
      [11, 10],
      [12, 10],
    ])
    expect(api.createHighlight.mock.calls[0][0]).toMatchObject({
      page_number: 1,
      color: '#FCD34D',
      x_percent: 10,
      w_percent: 2,
    })
  })

  it('saves nothing for a tap', () => {
    const { api, box, annotator } = setup()
    annotator.pointerDown(pointer(box, { x: 10, y: 10 }))
    annotator.pointerEnd(pointer(box, { x: 10, y: 10 }))
    expect(api.createHighlight).not.toHaveBeenCalled()
  })

  it('repaints the live stroke once per frame', async () => {
    const { box, annotator } = setup()
    annotator.pointerDown(pointer(box, { x: 10, y: 10 }))
    annotator.pointerMove(pointer(box, { x: 20, y: 10 }))
    annotator.pointerMove(pointer(box, { x: 30, y: 10 }))
    expect(annotator.live.value).toHaveLength(1)
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(annotator.live.value).toHaveLength(3)
  })

  it('ignores a second pointer while drawing, such as a palm beside the stylus', () => {
    const { api, box, annotator } = setup()
    annotator.pointerDown(pointer(box, { x: 10, y: 10, pointerType: 'pen' }))
    annotator.pointerDown(pointer(box, { x: 50, y: 50, pointerId: 2, pointerType: 'touch' }))
    annotator.pointerMove(pointer(box, { x: 60, y: 60, pointerId: 2, pointerType: 'touch' }))
    annotator.pointerEnd(pointer(box, { x: 60, y: 60, pointerId: 2, pointerType: 'touch' }))
    annotator.pointerMove(pointer(box, { x: 20, y: 10, pointerType: 'pen' }))
    annotator.pointerEnd(pointer(box, { x: 20, y: 10, pointerType: 'pen' }))
    expect(sentPoints(api)).toEqual([
      [10, 10],
      [20, 10],
    ])
  })

  it('discards a stroke in progress when annotate mode ends', async () => {
    const { api, box, annotator, host } = setup()
    annotator.pointerDown(pointer(box, { x: 10, y: 10 }))
    annotator.pointerMove(pointer(box, { x: 20, y: 10 }))
    host.state.annotateMode.value = false
    await nextTick()
    annotator.pointerEnd(pointer(box, { x: 20, y: 10 }))
    expect(api.createHighlight).not.toHaveBeenCalled()
    expect(host.state.drawing.value).toBe(false)
  })
})

describe('notes and the stylus eraser', () => {
  it('opens a note draft beside the pin with the text tool', () => {
    const { box, annotator } = setup()
    annotator.setTool('text')
    annotator.pointerDown(pointer(box, { x: 90, y: 20 }))
    expect(annotator.draft.value).toMatchObject({
      pinX: 90,
      pinY: 20,
      editorX: 47,
      editorY: 23.5,
      accent: '#FCD34D',
    })
  })

  it('erases with the stylus eraser end even with the text tool', async () => {
    const { api, box, annotator, sync } = setup([noteRecord([50, 50], 'x', { id: 5 })])
    await sync.load()
    annotator.setTool('text')
    annotator.pointerDown(pointer(box, { x: 50, y: 50, pointerType: 'pen', button: 5, buttons: 32 }))
    expect(annotator.draft.value).toBeNull()
    expect(sync.records.value).toEqual([])
    annotator.pointerEnd(pointer(box, { x: 50, y: 50, pointerType: 'pen', button: 5, buttons: 0 }))
    await vi.waitFor(() => expect(api.deleteHighlight).toHaveBeenCalledWith(5))
  })
})

describe('a typed note', () => {
  function withDraft(body: string) {
    const setUp = setup()
    setUp.annotator.setTool('text')
    setUp.annotator.pointerDown(pointer(setUp.box, { x: 30, y: 40 }))
    setUp.annotator.editDraft(body)
    return setUp
  }

  it.each<[string, boolean, (setUp: ReturnType<typeof setup>) => void]>([
    ['Done', true, ({ annotator }) => annotator.leaveAnnotateMode()],
    [
      'the tools toggle',
      true,
      ({ annotator, host }) => {
        host.state.toolsOpen.value = false
        annotator.toggleTools()
      },
    ],
    ['choosing another tool', true, ({ annotator }) => annotator.setTool('pen')],
    ['Cancel', false, ({ annotator }) => annotator.cancelDraft()],
    ['Escape', false, ({ host }) => (host.state.annotateMode.value = false)],
  ])('left by %s is saved: %s', async (_way, saved, leave) => {
    const setUp = withDraft('Check the apex')
    leave(setUp)
    await nextTick()
    expect(setUp.annotator.draft.value).toBeNull()
    expect(setUp.api.createHighlight).toHaveBeenCalledTimes(saved ? 1 : 0)
  })

  it('a blank one is closed without saving, whatever closes it', () => {
    const { annotator, api } = withDraft('   ')
    annotator.leaveAnnotateMode()
    expect(api.createHighlight).not.toHaveBeenCalled()
  })

  it('is saved to the page it was pinned on after the page changed', () => {
    const { annotator, api, host } = withDraft('Page one note')
    host.state.currentPage.value = 2
    annotator.saveDraft()
    expect(api.createHighlight).toHaveBeenCalledWith(expect.objectContaining({ page_number: 1 }))
  })
})

describe('undo and redo', () => {
  const line = Array.from({ length: 21 }, (_, i): Point => [10 + i, 50])

  it('take a whole eraser drag back in one step, sent to the service soon without a page change', async () => {
    vi.useFakeTimers()
    const original = strokeRecord(line, { id: 5 })
    const { api, box, annotator, sync } = setup([original])
    await sync.load()
    annotator.setTool('eraser')
    annotator.pointerDown(pointer(box, { x: 20, y: 46 }))
    annotator.pointerMove(
      pointer(box, {
        x: 20,
        y: 54,
        coalesced: [
          [20, 50],
          [20, 54],
        ],
      }),
    )
    annotator.pointerEnd(pointer(box, { x: 20, y: 54 }))
    await vi.advanceTimersByTimeAsync(0)
    expect(api.deleteHighlight).toHaveBeenCalledWith(5)

    annotator.undo()
    expect(sync.records.value.map((record) => record.text)).toEqual([original.text])
    expect(annotator.canUndo.value).toBe(false)
    api.createHighlight.mockClear()
    await vi.advanceTimersByTimeAsync(UNDO_FLUSH_MS)
    expect(api.createHighlight).toHaveBeenCalledWith(expect.objectContaining({ text: original.text }))
  })

  it('are refused while a stroke is drawn and while a note is written', () => {
    const { box, annotator, sync } = setup()
    annotator.setTool('pen')
    annotator.pointerDown(pointer(box, { x: 10, y: 10 }))
    annotator.pointerMove(pointer(box, { x: 20, y: 10 }))
    annotator.pointerEnd(pointer(box, { x: 20, y: 10 }))
    annotator.pointerDown(pointer(box, { x: 10, y: 30 }))
    annotator.pointerMove(pointer(box, { x: 20, y: 30 }))
    annotator.undo()
    annotator.pointerEnd(pointer(box, { x: 20, y: 30 }))
    expect(sync.records.value).toHaveLength(2)

    annotator.setTool('text')
    annotator.pointerDown(pointer(box, { x: 50, y: 50 }))
    expect(annotator.canUndo.value).toBe(false)
    annotator.undo()
    expect(sync.records.value).toHaveLength(2)
  })
})
