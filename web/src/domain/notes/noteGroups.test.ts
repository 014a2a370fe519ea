import { describe, expect, it } from 'vitest'
import { aNote } from '@/testing/records'
import { groupNotesByBook } from './noteGroups'

describe('notes grouped by book', () => {
  it('puts the book with the newest entry first and each book’s entries newest first', () => {
    const groups = groupNotesByBook([
      aNote({ id: 'a', book_id: '3', created_at: '2026-12-10T00:00:00Z' }),
      aNote({ id: 'b', book_id: 7, book_title: 'Endodontics', created_at: '2026-12-14T00:00:00Z' }),
      aNote({ id: 'c', book_id: 3, created_at: '2026-12-12T00:00:00Z' }),
      aNote({ id: 'd', book_id: '7', book_title: 'Endodontics', created_at: 'not a time' }),
    ])
    expect(groups.map((group) => [group.bookTitle, group.entries.map((e) => e.id)])).toEqual([
      ['Endodontics', ['b', 'd']],
      ['Dental Anatomy Atlas', ['c', 'a']],
    ])
  })
})
