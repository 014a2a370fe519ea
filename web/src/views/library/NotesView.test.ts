import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import * as readerApi from '@/api/reader'
import { httpFailure } from '@/api/testing'
import type { NoteEntry, NotesAnswer } from '@/api/types'
import * as saveFile from '@/platform/saveFile'
import { mountScreen } from '@/testing/mount'
import { aNote } from '@/testing/records'
import NotesView from './NotesView.vue'

vi.mock('@/api/reader', () => ({ getMyNotes: vi.fn() }))
vi.mock('@/platform/saveFile', () => ({ saveTextFile: vi.fn(async () => {}) }))
const api = vi.mocked(readerApi)
const save = vi.mocked(saveFile.saveTextFile)

const atlas = { book_id: '3', book_title: 'Dental Anatomy Atlas' }
const endo = { book_id: '7', book_title: 'Endodontics' }
const NOTES: NoteEntry[] = [
  aNote({ ...endo, id: '9', text: 'Rubber dam first', page_number: 2, created_at: '2026-12-15T06:00:00Z' }),
  aNote({
    ...atlas,
    id: '8',
    kind: 'highlight',
    text: null,
    page_number: 9,
    created_at: '2026-12-15T05:00:00Z',
  }),
  aNote({ ...endo, id: '7', text: 'Working length', page_number: 11, created_at: '2026-12-14T00:00:00Z' }),
  aNote({ ...atlas, id: '6', text: 'Check the apex', page_number: 5, created_at: '2026-12-13T00:00:00Z' }),
]

const answer = (notes: NoteEntry[]): NotesAnswer => ({ notes })

/** A call's answer that the test settles when it chooses. */
function pending() {
  let settle!: (notes: NoteEntry[]) => void
  const promise = new Promise<NotesAnswer>((resolve) => (settle = (notes) => resolve(answer(notes))))
  return { promise, settle }
}

async function open(first: NoteEntry[] | Error = NOTES) {
  if (first instanceof Error) api.getMyNotes.mockRejectedValueOnce(first)
  else api.getMyNotes.mockResolvedValueOnce(answer(first))
  const { wrapper } = await mountScreen(NotesView, { path: '/notes' })
  return wrapper
}

/** Each book's title with its entries' texts, as listed. */
function listed(wrapper: VueWrapper) {
  return wrapper
    .findAll('[data-testid="note-group"]')
    .map((group) => [
      group.get('h2').text(),
      group.findAll('[data-testid="note-entry"]').map((entry) => entry.text()),
    ])
}

async function search(wrapper: VueWrapper, text: string) {
  await wrapper.get('input[type="search"]').setValue(text)
  await vi.advanceTimersByTimeAsync(300)
}

afterEach(() => {
  vi.useRealTimers()
  vi.clearAllMocks()
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
})

describe('notes screen', () => {
  it('groups the notes by book, newest first, each opening the reader at its page', async () => {
    vi.stubGlobal(
      'Date',
      class extends Date {
        static now = () => new Date('2026-12-15T07:00:00Z').getTime()
      },
    )
    const wrapper = await open()
    expect(api.getMyNotes).toHaveBeenCalledWith(null)
    expect(listed(wrapper)).toEqual([
      ['Endodontics', ['Page 2 · 1 hours agoRubber dam first', 'Page 11 · 1 days agoWorking length']],
      ['Dental Anatomy Atlas', ['Page 9 · 2 hours agoHighlighted page', 'Page 5 · 2 days agoCheck the apex']],
    ])
    const links = wrapper.findAll('[data-testid="note-entry"]').map((entry) => entry.attributes('href'))
    expect(links).toEqual(['/reader/7?page=2', '/reader/7?page=11', '/reader/3?page=9', '/reader/3?page=5'])
  })

  it('replaces the list with the answer to the newest search only', async () => {
    const wrapper = await open()
    vi.useFakeTimers()
    const older = pending()
    const newer = pending()
    api.getMyNotes.mockReturnValueOnce(older.promise).mockReturnValueOnce(newer.promise)
    await search(wrapper, 'wor')
    await search(wrapper, ' working ')
    expect(api.getMyNotes.mock.calls.map(([q]) => q)).toEqual([null, 'wor', 'working'])

    newer.settle([NOTES[2]])
    await flushPromises()
    older.settle([NOTES[0], NOTES[2]])
    await flushPromises()
    expect(listed(wrapper)).toEqual([['Endodontics', [expect.stringContaining('Working length')]]])
  })

  it('tells an empty account from a search that finds nothing', async () => {
    const wrapper = await open([])
    expect(wrapper.text()).toContain('No notes yet')
    expect(wrapper.get('a[href="/library"]').text()).toBe('Go to my library')
    vi.useFakeTimers()
    api.getMyNotes.mockResolvedValueOnce(answer([]))
    await search(wrapper, 'apex')
    expect(wrapper.text()).toContain('No notes match your search')
    expect(wrapper.find('a[href="/library"]').exists()).toBe(false)
  })

  it('shows a failure with Retry in place of the list, never an empty list', async () => {
    const wrapper = await open(httpFailure(503, { detail: 'Service is restarting' }))
    expect(wrapper.get('[role="alert"]').text()).toContain('Service is restarting')
    expect(wrapper.text()).not.toContain('No notes yet')

    api.getMyNotes.mockResolvedValueOnce(answer(NOTES))
    await wrapper.get('[data-testid="load-retry"]').trigger('click')
    await flushPromises()
    expect(listed(wrapper)).toHaveLength(2)

    // A failed search does not leave the earlier list standing as if it answered.
    vi.useFakeTimers()
    api.getMyNotes.mockRejectedValueOnce(new Error('offline'))
    await search(wrapper, 'apex')
    expect(wrapper.find('[data-testid="note-group"]').exists()).toBe(false)
    expect(wrapper.get('[data-testid="load-failure-message"]').text()).toBe('Your notes could not be loaded.')
    expect(wrapper.text()).not.toContain('No notes match your search')
  })

  it('exports one book, or every listed book, as Markdown', async () => {
    const wrapper = await open()
    const endodontics = wrapper.findAll('[data-testid="note-group"]')[0]
    expect(endodontics.get('button').attributes('aria-label')).toBe(
      'Export the notes of Endodontics as Markdown',
    )
    await endodontics.get('button').trigger('click')
    const [name, markdown, type] = save.mock.calls[0]
    expect([name, type]).toEqual(['Endodontics.md', 'text/markdown'])
    expect(markdown).toMatch(/^# Endodontics\n\n## Page 2 · .+\n\nRubber dam first\n\n## Page 11 · /)
    expect(markdown).not.toContain('Atlas')

    await wrapper.get('[data-testid="notes-export-all"]').trigger('click')
    const [allName, all] = save.mock.calls[1]
    expect(allName).toBe('My notes.md')
    expect(all.split('\n').filter((line) => /^#{1,2} /.test(line))).toEqual([
      '# My notes',
      '## Endodontics',
      '## Dental Anatomy Atlas',
    ])
    expect(all).toContain('_Highlighted page_')
  })

  it('says so when a file cannot be saved', async () => {
    const wrapper = await open()
    save.mockRejectedValueOnce('save dialog failed')
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    await wrapper.get('[data-testid="notes-export-all"]').trigger('click')
    await flushPromises()
    expect(wrapper.get('[role="alert"]').text()).toBe('The file could not be saved.')
  })
})
