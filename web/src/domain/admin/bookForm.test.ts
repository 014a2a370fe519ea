import { describe, expect, it } from 'vitest'
import {
  addCreditName,
  buildBookBody,
  bookFormFrom,
  emptyBookForm,
  oversizedPdf,
  PDF_SIZE_LIMIT,
  sizeText,
} from './bookForm'
import { jpegName, scaledSize } from './coverCompression'
import type { BookRecord } from '@/api/types'
import { aBook } from '@/testing/records'

function formWith(changes: Partial<ReturnType<typeof emptyBookForm>>) {
  return { ...emptyBookForm(), title: 'Atlas', ...changes }
}

// Sanitising markup needs a real browser's parser (happy-dom's differs); the
// end-to-end book test sends a description with a script and checks what is stored.
describe('the request body built from the form', () => {
  it.each<[string, Partial<ReturnType<typeof emptyBookForm>>, Record<string, unknown>]>([
    ['an empty price sends 0', { price: '' }, { price: 0 }],
    ['a price that is not a number sends 0', { price: 'abc' }, { price: 0 }],
    ['a preview of -3 sends 0', { preview_pages: -3 }, { preview_pages: 0 }],
    ['a typed preview is kept', { preview_pages: '12' }, { preview_pages: 12 }],
    [
      'texts are trimmed, blank ones null',
      { language: '  fa ', edition: '   ', physical_url: '' },
      { language: 'fa', edition: null, physical_url: null },
    ],
    ['no group sends null', { category_id: '' }, { category_id: null }],
    ['a blank description sends null', { description: '   ' }, { description: null }],
    [
      'plain text is sent as typed, trimmed',
      { description: '  a < b\nline 2 ' },
      { description: 'a < b\nline 2' },
    ],
    ['an empty sale mode sends "individual"', { sale_mode: '' }, { sale_mode: 'individual' }],
  ])('%s', (_case, changes, expected) => {
    expect(buildBookBody(formWith(changes))).toMatchObject(expected)
  })

  it('sends tag ids in order and only the credited roles, with trimmed names', () => {
    const credits = { ...emptyBookForm().credits, authors: [' Sara ', ''], editor: ['  '] }
    const body = buildBookBody(
      formWith({
        tags: [
          { id: 'b', name: 'B' },
          { id: 'a', name: 'A' },
        ],
        credits,
      }),
    )
    expect(body.tag_ids).toEqual(['b', 'a'])
    expect(body.credits).toEqual({ authors: ['Sara'] })
    expect(body).not.toHaveProperty('page_count')
  })

  it('reads a book back with its group from `category` and only complete tags', () => {
    // Sparse on purpose: the form falls back for the members a record lacks.
    const form = bookFormFrom({
      id: '1',
      title: 'Atlas',
      category: { id: 'g', name: 'Group' },
      tags: [
        { id: 't', name: 'Teeth' },
        { id: '', name: 'broken' },
      ],
      credits: { authors: [{ id: 1, name: 'Sara' }, 'Reza'] },
    } as unknown as BookRecord)
    expect(form).toMatchObject({
      category_id: 'g',
      tags: [{ id: 't', name: 'Teeth' }],
      published: true,
      sale_mode: 'individual',
    })
    expect(form.credits.authors).toEqual(['Sara', 'Reza'])
    expect(form.credits.translators).toEqual([])
  })

  it.each([
    ['the category', { category: { id: '3', name: 'Surgery' } }, '3'],
    ['a bare category_id, first', { category_id: '5', category: { id: '3', name: 'Surgery' } }, '5'],
    ['nothing', { category: null }, ''],
  ])('takes the group from %s', (_case, fields, expected) => {
    expect(bookFormFrom(aBook(fields)).category_id).toBe(expected)
  })
})

describe('adding a credited name', () => {
  it('refuses blanks and the same name in other letter case', () => {
    const names = ['Sara Ahmadi']
    expect(addCreditName(names, '   ')).toBe(false)
    expect(addCreditName(names, ' sara AHMADI ')).toBe(false)
    expect(addCreditName(names, ' Reza ')).toBe(true)
    expect(names).toEqual(['Sara Ahmadi', 'Reza'])
  })

  it('refuses a 21st name', () => {
    const names = Array.from({ length: 20 }, (_, index) => `Name ${index}`)
    expect(addCreditName(names, 'One more')).toBe(false)
    expect(names).toHaveLength(20)
  })
})

describe('PDF size', () => {
  it.each([
    [undefined, ''],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1_048_575, '1024.0 KB'],
    [1_048_576, '1.0 MB'],
    [PDF_SIZE_LIMIT + 1, '500.0 MB'],
    [1_073_741_824 * 1.5, '1.50 GB'],
  ])('%s bytes read as "%s"', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text)
  })

  it('accepts exactly the limit and refuses one byte more', () => {
    expect(oversizedPdf({ size: PDF_SIZE_LIMIT })).toBeNull()
    expect(oversizedPdf({ size: PDF_SIZE_LIMIT + 1 })).toBe('500.0 MB')
  })
})

describe('cover compression', () => {
  it.each([
    ['scan.png', 'scan.jpg'],
    ['cover.final.webp', 'cover.final.jpg'],
    ['noextension', 'noextension.jpg'],
    ['', 'cover.jpg'],
  ])('names %s as %s', (name, expected) => {
    expect(jpegName(name)).toBe(expected)
  })

  it.each([
    [3000, 4500, 1400, 2100],
    [1400, 900, 1400, 900],
    [800, 1200, 800, 1200],
    [100000, 10, 1400, 1],
  ])('scales %sx%s to %sx%s', (width, height, newWidth, newHeight) => {
    expect(scaledSize(width, height)).toEqual({ width: newWidth, height: newHeight })
  })
})
