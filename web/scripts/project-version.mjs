// The product version, written once: the VERSION of the top-level CMake
// project. The interface build and the tests read it from here; the host and
// the service get the same value from CMake.
//   import { projectVersion } from './scripts/project-version.mjs'
import { readFileSync } from 'node:fs'

const topCMakeLists = new URL('../../CMakeLists.txt', import.meta.url)

export function projectVersion() {
  const text = readFileSync(topCMakeLists, 'utf8')
  const match = text.match(/^\s*project\(\s*quillmere\s+VERSION\s+([0-9][0-9A-Za-z.+-]*)/m)
  if (!match) throw new Error(`no "project(quillmere VERSION …)" line in ${topCMakeLists.pathname}`)
  return match[1]
}
