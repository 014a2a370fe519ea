import { describe, expect, it } from 'vitest'
import { API_BASE, SITE_ORIGIN } from './build'

describe('build settings', () => {
  it('derives the API base from the site origin', () => {
    expect(SITE_ORIGIN).toMatch(/^https?:\/\/[^/]+$/)
    expect(API_BASE).toBe(`${SITE_ORIGIN}/api`)
  })
})
