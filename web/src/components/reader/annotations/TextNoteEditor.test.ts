import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { testGlobals } from '@/testing/mount'
import TextNoteEditor from './TextNoteEditor.vue'

const draft = (body: string) => ({
  page: 2,
  pinX: 20,
  pinY: 30,
  editorX: 22.5,
  editorY: 33.5,
  body,
  accent: '#F59E0B',
})

describe('TextNoteEditor', () => {
  it.each([
    ['a new note', ''],
    ['a note that already has text', 'Check the apex'],
  ])('opening on %s puts the caret after its text, selecting nothing', (_case, body) => {
    const wrapper = mount(TextNoteEditor, {
      props: { draft: draft(body), narrow: false },
      global: testGlobals(),
      attachTo: document.body,
    })
    const field = wrapper.get('textarea').element
    expect(document.activeElement).toBe(field)
    expect([field.selectionStart, field.selectionEnd]).toEqual([body.length, body.length])
    wrapper.unmount()
  })
})
