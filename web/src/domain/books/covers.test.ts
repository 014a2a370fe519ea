import { describe, expect, it } from 'vitest'
import { coverPath, type CoverFields, type CoverSize } from './covers'

const all: CoverFields = { cover_image_url: 'c.jpg', cover_image_md: 'c-md.jpg', cover_image_sm: 'c-sm.jpg' }

describe('cover copies', () => {
  it.each<[CoverFields, CoverSize, string | null]>([
    [all, 'small', 'c-sm.jpg'],
    [all, 'medium', 'c-md.jpg'],
    [all, 'full', 'c.jpg'],
    [{ cover_image_url: 'c.jpg', cover_image_md: 'c-md.jpg' }, 'small', 'c-md.jpg'],
    [{ cover_image_url: 'c.jpg', cover_image_sm: '', cover_image_md: null }, 'small', 'c.jpg'],
    [{ cover_image_url: 'c.jpg' }, 'medium', 'c.jpg'],
    [{ cover_image_url: null, cover_image_md: null, cover_image_sm: null }, 'small', null],
    [{}, 'full', null],
  ])('%o at %s draws %s', (record, size, path) => {
    expect(coverPath(record, size)).toBe(path)
  })
})
