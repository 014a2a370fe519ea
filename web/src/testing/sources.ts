// The interface's own source files, read as text, for tests that check what the
// code names (catalogue keys, icons) against what ships.
import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'

// Vitest runs from web/ (its configuration's folder).
const SRC = join(process.cwd(), 'src')

/** Every non-test `.ts` and `.vue` file under `src/`, as [path relative to src, text]. */
export function sourceFiles(): [string, string][] {
  return readdirSync(SRC, { recursive: true, encoding: 'utf8' })
    .filter((path) => /\.(ts|vue)$/.test(path) && !/\.test\.ts$/.test(path) && !path.startsWith('testing'))
    .map((path) => [path, readFileSync(join(SRC, path), 'utf8')])
}

/**
 * The distinct string literals of the sources matching `pattern`, with a file that has each.
 * Code quotes strings with ' (prettier) or ` (without `${`); double quotes are template attributes.
 */
export function quotedInSources(pattern: RegExp): Map<string, string> {
  const found = new Map<string, string>()
  const quoted = /(['`])([^'`\n$]*?)\1/g
  for (const [path, text] of sourceFiles()) {
    for (const [, , value] of text.matchAll(quoted)) {
      if (pattern.test(value) && !found.has(value)) found.set(value, path)
    }
  }
  return found
}
