import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref, shallowRef } from 'vue'
import { freshPinia } from '@/testing/session'
import { createHook } from './hooks'
import { PULSE_MS, useReaderAnnotations } from './useReaderAnnotations'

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
  }
  return reader
}

const frame = () => new Promise((resolve) => setTimeout(resolve, 20))

beforeEach(() => freshPinia())
afterEach(() => vi.useRealTimers())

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
