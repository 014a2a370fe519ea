import { describe, expect, it } from 'vitest'
import { returnTarget } from './returnTarget'

describe('returnTarget', () => {
  it.each([
    ['/library', '/library'],
    ['/cart?tab=books', '/cart?tab=books'],
    ['https://elsewhere.example/library', '/books'],
    ['//elsewhere.example/library', '/books'],
    ['/\\elsewhere.example', '/books'],
    ['library', '/books'],
    ['', '/books'],
    [undefined, '/books'],
    [null, '/books'],
    [['/library', '/cart'], '/books'],
  ])('redirect %j goes to %s', (redirect, expected) => {
    expect(returnTarget(redirect)).toBe(expected)
  })
})
