import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref, shallowRef } from 'vue'
import * as readerApi from '@/api/reader'
import type { NewHighlight } from '@/api/types'
import { unsentMarksKey } from '@/domain/reader/unsentMarks'
import { freshPinia, signIn } from '@/testing/session'
import { createHook } from './hooks'
import { PULSE_MS, useReaderAnnotations } from './useReaderAnnotations'
import { UNSENT_NOTICE_MS } from './useUnsentMarks'

vi.mock('@/api/reader', () => ({
  getHighlights: vi.fn(async () => []),
  createHighlight: vi.fn(),
  deleteHighlight: vi.fn(),
  getBookmarks: vi.fn(async () => []),
  createBookmark: vi.fn(),
  deleteBookmark: vi.fn(),
  getProgress: vi.fn(),
  saveProgress: vi.fn(async () => ({})),
}))

function fakeReader(narrow = false) {
  const state = {
    bookId: '8',
    currentPage: ref(1),
    annotateMode: ref(false),
    toolsOpen: ref(false),
    contentsOpen: ref(true),
    contentsTab: ref('highlights'),
    drawing: ref(false),
    pulse: ref(false),
    readerContainer: shallowRef<HTMLElement | null>(null),
  }
  const hooks = {
    opened: createHook(),
    pageChanged: createHook<[number]>(),
    pageLeaving: createHook(),
    pageImageLoaded: createHook(),
    closing: createHook(),
  }
  const reader = {
    state,
    hooks,
    narrow: ref(narrow),
    goToPage: vi.fn((page: number) => {
      state.currentPage.value = page
      hooks.pageChanged.emit(page)
    }),
    contents: {
      close: vi.fn(() => (state.contentsOpen.value = false)),
      queueThumbnails: vi.fn(),
      registerTabPages: vi.fn(),
    },
    setBookmarkToggle: vi.fn(),
    setUndoRedo: vi.fn(),
  }
  return reader
}

const frame = () => new Promise((resolve) => setTimeout(resolve, 20))

beforeEach(() => {
  localStorage.clear()
  freshPinia()
})
afterEach(() => {
  vi.useRealTimers()
  vi.clearAllMocks()
})

describe('showing a page’s annotations', () => {
  it('at the wide layout moves to the page, keeps the panel open and flashes once', async () => {
    const reader = fakeReader()
    const annotations = effectScope().run(() => useReaderAnnotations(reader))!
    annotations.showAnnotations(7)
    expect(reader.goToPage).toHaveBeenCalledWith(7)
    await nextTick()
    await frame()
    expect(reader.state.pulse.value).toBe(true)
    expect(reader.state.contentsOpen.value).toBe(true)
    await new Promise((resolve) => setTimeout(resolve, PULSE_MS + 50))
    expect(reader.state.pulse.value).toBe(false)
  })

  it('at the narrow layout closes the panels and flashes the current page without moving', async () => {
    const reader = fakeReader(true)
    const annotations = effectScope().run(() => useReaderAnnotations(reader))!
    annotations.showAnnotations(1)
    expect(reader.goToPage).not.toHaveBeenCalled()
    expect(reader.state.contentsOpen.value).toBe(false)
    await nextTick()
    await frame()
    expect(reader.state.pulse.value).toBe(true)
  })
})

const api = vi.mocked(readerApi)
const settle = () => new Promise((resolve) => setTimeout(resolve))
const strokeFields = (page: number) => ({
  page_number: page,
  text: '{"type":"pen","brush":"pen","points":[[1,1],[5,5]],"size":2.5,"opacity":1}',
  color: '#1D4ED8',
  x_percent: 1,
  y_percent: 1,
  w_percent: 4,
  h_percent: 4,
})

describe('marks that could not be sent', () => {
  const key = unsentMarksKey(7, '8')
  let nextId = 600
  const serviceUp = () =>
    api.createHighlight.mockImplementation(async (body: NewHighlight) => ({
      ...body,
      id: nextId++,
      created_at: '',
    }))
  beforeEach(() => {
    signIn('customer')
    vi.spyOn(console, 'error').mockImplementation(() => undefined)
    serviceUp()
    api.deleteHighlight.mockResolvedValue({ ok: true })
  })

  it('are kept for the user and book, and sent when the book is opened again, saying so once each way', async () => {
    api.createHighlight.mockRejectedValue(new Error('offline'))
    const first = fakeReader()
    const scope = effectScope()
    const visit = scope.run(() => useReaderAnnotations(first))!
    first.hooks.opened.emit()
    await settle()
    await visit.sync.addStroke(
      3,
      [
        [1, 1],
        [5, 5],
      ],
      { brush: 'pen', color: '#1D4ED8', size: 2.5 },
    )
    expect(visit.unsentNotice.value).toBe('waiting')
    first.hooks.closing.emit()
    await settle()
    scope.stop()
    expect(JSON.parse(localStorage.getItem(key)!).records).toEqual([strokeFields(3)])
    expect(localStorage.getItem(unsentMarksKey(7, '9'))).toBeNull()

    serviceUp()
    const again = fakeReader()
    const next = effectScope().run(() => useReaderAnnotations(again))!
    expect(next.sync.records.value).toEqual([expect.objectContaining(strokeFields(3))])
    again.hooks.opened.emit()
    expect(next.unsentNotice.value).toBe('waiting')
    await vi.waitFor(() => expect(next.unsentNotice.value).toBe('sent'))
    expect(api.createHighlight).toHaveBeenLastCalledWith({ book_id: '8', ...strokeFields(3) })
    expect(localStorage.getItem(key)).toBeNull()
  })

  it('include deletions, which the next opening sends', async () => {
    localStorage.setItem(key, JSON.stringify({ records: [], deletions: [41] }))
    const reader = fakeReader()
    const annotations = effectScope().run(() => useReaderAnnotations(reader))!
    reader.hooks.opened.emit()
    await vi.waitFor(() => expect(annotations.unsentNotice.value).toBe('sent'))
    expect(api.deleteHighlight).toHaveBeenCalledWith(41)
    expect(localStorage.getItem(key)).toBeNull()
  })

  it('the notice fades by itself', async () => {
    vi.useFakeTimers()
    const reader = fakeReader()
    const annotations = effectScope().run(() => useReaderAnnotations(reader))!
    api.createHighlight.mockRejectedValueOnce(new Error('offline'))
    await annotations.sync.addStroke(
      1,
      [
        [1, 1],
        [5, 5],
      ],
      { brush: 'pen', color: '#1D4ED8', size: 2.5 },
    )
    expect(annotations.unsentNotice.value).toBe('waiting')
    vi.advanceTimersByTime(UNSENT_NOTICE_MS)
    expect(annotations.unsentNotice.value).toBeNull()
  })
})

describe('a note being written when the page changes', () => {
  it('is saved to the page it was pinned on', () => {
    const reader = fakeReader()
    const annotations = effectScope().run(() => useReaderAnnotations(reader))!
    annotations.annotator.draft.value = {
      page: 1,
      pinX: 20,
      pinY: 30,
      editorX: 22.5,
      editorY: 33.5,
      body: 'Dose check',
      accent: '#F59E0B',
    }
    reader.hooks.pageLeaving.emit()
    expect(annotations.annotator.draft.value).toBeNull()
    expect(api.createHighlight).toHaveBeenCalledWith(expect.objectContaining({ page_number: 1 }))
  })
})
