import { describe, expect, it } from 'vitest'
import { slideDirection, slideShift } from './introSlides'

describe('introduction slide changes', () => {
  it.each([
    [0, 1, 'intro-next'],
    [0, 2, 'intro-next'],
    [2, 0, 'intro-prev'],
    [1, 0, 'intro-prev'],
  ])('from slide %i to %i moves %s', (from, to, expected) => {
    expect(slideDirection(from, to)).toBe(expected)
  })

  it.each([
    ['intro-next', false, { enter: 1.25, leave: -1.25 }], // in from the right, out to the left
    ['intro-prev', false, { enter: -1.25, leave: 1.25 }],
    ['intro-next', true, { enter: -1.25, leave: 1.25 }], // mirrored: in from the left
    ['intro-prev', true, { enter: 1.25, leave: -1.25 }],
  ] as const)('%s with right-to-left %s shifts %j', (direction, rtl, expected) => {
    expect(slideShift(direction, rtl)).toEqual(expected)
  })
})
