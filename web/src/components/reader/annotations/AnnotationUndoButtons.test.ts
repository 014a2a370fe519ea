import { mount } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref, shallowRef } from 'vue'
import type { NewHighlight } from '@/api/types'
import { createAnnotationSync } from '@/composables/reader/annotationSync'
import { useAnnotator } from '@/composables/reader/useAnnotator'
import { testGlobals } from '@/testing/mount'
import AnnotationUndoButtons from './AnnotationUndoButtons.vue'

function annotatorWithSync() {
  const api = {
    getHighlights: vi.fn(async () => []),
    createHighlight: vi.fn(async (body: NewHighlight) => ({ ...body, id: 1, created_at: '' })),
    deleteHighlight: vi.fn(async () => ({})),
  }
  const host = {
    state: {
      currentPage: ref(1),
      annotateMode: ref(true),
      toolsOpen: ref(false),
      contentsOpen: ref(false),
      drawing: ref(false),
      readerContainer: shallowRef<HTMLElement | null>(null),
    },
    narrow: ref(false),
  }
  const sync = createAnnotationSync({ bookId: '4', api, log: () => undefined })
  const scope = effectScope()
  const annotator = scope.run(() => useAnnotator(host, sync, { rightToLeft: () => false }))!
  return { sync, annotator, scope }
}

describe('AnnotationUndoButtons', () => {
  it('are disabled with nothing to take back or make again, and take a stroke back and forth', async () => {
    const { sync, annotator, scope } = annotatorWithSync()
    const wrapper = mount(AnnotationUndoButtons, { props: { annotator }, global: testGlobals() })
    const undo = wrapper.get('[data-testid="annotation-undo"]')
    const redo = wrapper.get('[data-testid="annotation-redo"]')
    expect([undo.attributes('disabled'), redo.attributes('disabled')]).toEqual(['', ''])
    expect(undo.attributes('aria-label')).toBe('Undo')

    await sync.addStroke(
      1,
      [
        [1, 1],
        [5, 5],
      ],
      { brush: 'pen', color: '#1D4ED8', size: 2.5 },
    )
    await nextTick()
    await undo.trigger('click')
    expect(sync.records.value).toEqual([])
    expect([undo.attributes('disabled'), redo.attributes('disabled')]).toEqual(['', undefined])
    await redo.trigger('click')
    expect(sync.records.value).toHaveLength(1)
    expect(undo.attributes('disabled')).toBeUndefined()
    wrapper.unmount()
    scope.stop()
  })
})
