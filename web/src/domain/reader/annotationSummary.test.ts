import { describe, expect, it } from 'vitest'
import { AnnotationCache } from './annotationRecords'
import { annotatedPages, filterAnnotatedPages, filterBookmarks } from './annotationSummary'
import { aBookmark, noteRecord, rectangleRecord, strokeRecord } from '@/testing/records'

const bookmark = (page: number) => aBookmark({ id: page, book_id: 1, page_number: page })

describe('bookmark filter', () => {
  const bookmarks = [21, 3, 12, 1, 10].map(bookmark)

  it.each([
    ['', [1, 3, 10, 12, 21]],
    ['1', [1, 10, 12, 21]],
    [' 2 ', [12, 21]],
    ['7', []],
  ])('query %j lists pages %j', (query, pages) => {
    expect(filterBookmarks(bookmarks, query).map((entry) => entry.page_number)).toEqual(pages)
  })
})

describe('annotated pages summary', () => {
  const records = [
    strokeRecord(
      [
        [1, 1],
        [2, 2],
      ],
      { page: 4, brush: 'highlighter', color: '#86EFAC' },
    ),
    noteRecord([5, 5], 'a', { page: 4, color: '#F59E0B' }),
    noteRecord([5, 5], 'b', { page: 2, color: '#DC2626' }),
    strokeRecord(
      [
        [1, 1],
        [2, 2],
      ],
      { page: 11, brush: 'fine', color: '#111827' },
    ),
    strokeRecord(
      [
        [1, 1],
        [2, 2],
      ],
      { page: 12, brush: 'pen', color: '#1D4ED8' },
    ),
    rectangleRecord([1, 1, 5, 5], { page: 30, color: '' }),
  ]

  it('lists each page once, ascending, with its first record’s colour and icon', () => {
    expect(annotatedPages(records, new AnnotationCache())).toEqual([
      { page: 2, count: 1, color: '#DC2626', icon: 'mdi:form-textbox' },
      { page: 4, count: 2, color: '#86EFAC', icon: 'mdi:marker' },
      { page: 11, count: 1, color: '#111827', icon: 'mdi:fountain-pen-tip' },
      { page: 12, count: 1, color: '#1D4ED8', icon: 'mdi:pencil-outline' },
      { page: 30, count: 1, color: '#FCD34D', icon: 'mdi:marker' },
    ])
  })

  it('filters by page number text', () => {
    const entries = annotatedPages(records, new AnnotationCache())
    expect(filterAnnotatedPages(entries, ' 1').map((entry) => entry.page)).toEqual([11, 12])
    expect(filterAnnotatedPages(entries, '').length).toBe(5)
  })
})
