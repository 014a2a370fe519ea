import { describe, expect, it } from 'vitest'
import {
  clampPage,
  entitledByRecord,
  isPreviewMode,
  pageCountOf,
  pageFromQuery,
  readablePageCount,
} from './readerAccess'
import type { BookRecord } from '@/api/types'
import { aBook } from '@/testing/records'

const book = (fields: Partial<BookRecord> = {}) => aBook({ page_count: 40, ...fields })

describe('readable page count and preview mode', () => {
  it.each([
    ['no book yet', null, 1, false, 1, false],
    ['entitled reads every page', book({ preview_pages: 5 }), 40, true, 40, false],
    ['preview of five pages', book({ preview_pages: 5 }), 40, false, 5, true],
    ['preview longer than the book', book({ preview_pages: 60 }), 40, false, 40, true],
    ['no preview', book({ preview_pages: 0 }), 40, false, 0, false],
    ['negative preview', book({ preview_pages: -3 }), 40, false, 0, false],
    ['preview as text', book({ preview_pages: '7' as unknown as number }), 40, false, 7, true],
    ['preview not a number', book({ preview_pages: 'many' as unknown as number }), 40, false, 0, false],
  ])('%s', (_case, record, pageCount, entitled, readable, preview) => {
    const count = readablePageCount(record, pageCount, entitled)
    expect(count).toBe(readable)
    expect(isPreviewMode(record !== null, entitled, count)).toBe(preview)
  })

  it.each([
    [40, 40],
    [0, 1],
    [undefined, 1],
    [null, 1],
  ])('page_count %s gives %i pages', (pageCount, expected) => {
    expect(pageCountOf(book({ page_count: pageCount as number }))).toBe(expected)
  })

  it.each([
    ['owned', { owned: true }, false, true],
    ['not owned', { owned: false }, false, false],
    ['administrator on an unpublished book', { owned: false, published: false }, true, true],
    ['administrator on a published book', { owned: false, published: true }, true, false],
    ['customer on an unpublished book', { owned: false, published: false }, false, false],
  ])('entitled by the record: %s', (_case, fields, admin, expected) => {
    expect(entitledByRecord(book(fields), admin)).toBe(expected)
  })
})

describe('the page query', () => {
  it.each([
    [undefined, 120, null],
    ['0', 120, 1],
    ['abc', 120, 1],
    ['', 120, 1],
    ['12abc', 120, 12],
    ['7', 120, 7],
    ['999', 120, 120],
    [['3', '9'], 120, 3],
  ])('page=%j on %i pages opens %j', (query, readable, expected) => {
    const asked = pageFromQuery(query)
    expect(asked === null ? null : clampPage(asked, readable)).toBe(expected)
  })

  it('clamps into a preview and never below 1', () => {
    expect(clampPage(9, 5)).toBe(5)
    expect(clampPage(-4, 5)).toBe(1)
    expect(clampPage(3, 0)).toBe(1)
  })
})
