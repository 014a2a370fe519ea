import { describe, expect, it } from 'vitest'
import { editorPlacement, noteDisplaySize, noteFontSize, noteSizeEstimate } from './textNotes'

describe('text note editor placement', () => {
  it.each([
    ['beside the pin, left to right', 20, 20, false, 22.5, 23.5],
    ['to the left of a pin near the right edge', 90, 20, false, 47, 23.5],
    ['to the left of the pin, right to left', 60, 20, true, 17, 23.5],
    ['to the right of a pin near the left edge, right to left', 10, 20, true, 12.5, 23.5],
    ['no further right than 54, right to left', 99, 20, true, 54, 23.5],
    ['to the right of the pin when the left side is short, right to left', 40, 20, true, 42.5, 23.5],
    ['above a pin near the bottom', 20, 80, false, 22.5, 51],
    ['clamped to the top margin', 20, 62.6, false, 22.5, 33.6],
    ['kept inside at the very bottom', 20, 100, false, 22.5, 66],
    ['kept inside at the top left corner', 0, 0, false, 3, 3.5],
  ])('%s', (_name, x, y, rightToLeft, editorX, editorY) => {
    const placement = editorPlacement(x, y, rightToLeft)
    expect(placement.editorX).toBeCloseTo(editorX)
    expect(placement.editorY).toBeCloseTo(editorY)
  })
})

describe('text note sizes', () => {
  it.each([
    [1.5, 2, 2],
    [1.8, 2, 2],
    [2.5, 2.6, 2.4],
    [4.5, 3.4, 2.4],
  ])('size %s stores font size %s and draws at %s', (size, stored, drawn) => {
    expect(noteFontSize(size)).toBe(stored)
    expect(noteDisplaySize(noteFontSize(size))).toBe(drawn)
  })

  it.each([
    ['a short note has the minimum size', 'Hi', 2.6, 22, 10],
    ['width grows with length', 'x'.repeat(30), 2.6, 28.5, 10],
    ['height grows per 36 characters', 'x'.repeat(72), 3.4, 48, 14.28],
    ['both stop at their maximum', 'x'.repeat(400), 3.4, 48, 28],
    ['length counts UTF-16 units', '😀'.repeat(20), 2, 34, 10],
  ])('%s', (_name, body, fontSize, w, h) => {
    const estimate = noteSizeEstimate(body, fontSize)
    expect(estimate.w).toBeCloseTo(w)
    expect(estimate.h).toBeCloseTo(h)
  })
})
