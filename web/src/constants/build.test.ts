// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { projectVersion } from '../../scripts/project-version.mjs'
import { API_BASE, BUILD_VERSION, SITE_ORIGIN } from './build'

describe('build settings', () => {
  it('derives the API base from the site origin', () => {
    expect(SITE_ORIGIN).toMatch(/^https?:\/\/[^/]+$/)
    expect(API_BASE).toBe(`${SITE_ORIGIN}/api`)
  })

  it('carries the version of the top-level CMake project', () => {
    expect(BUILD_VERSION).toBe(projectVersion())
    expect(BUILD_VERSION).toMatch(/^\d+\.\d+\.\d+/)
  })
})
