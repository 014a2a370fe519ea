#!/usr/bin/env node
// What the initial JavaScript of a prerendered page is made of: builds the
// interface once more with source maps into a temporary folder, takes the
// scripts and module preloads the page's HTML names, and shares each file's
// gzip size among the packages (and our own folders) its bytes come from.
//   node bench/web_js_breakdown.mjs [/books]
// A part's figure is its share of the file's gzip size by minified bytes, so
// the parts add up to the same total as web_first_load.mjs reports.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { gzipSync } from 'node:zlib'

const page = process.argv[2] ?? '/books'
const UNMAPPED_STRETCH = 400
const webDir = resolve(new URL('../web', import.meta.url).pathname)
const require = createRequire(join(webDir, 'package.json'))
const { SourceMapConsumer } = require('source-map-js')

const work = mkdtempSync(join(tmpdir(), 'quillmere-breakdown-'))
const config = join(webDir, `.breakdown-${process.pid}.config.mjs`)
try {
  // The project's own settings, with source maps on.
  writeFileSync(
    config,
    `import base from './vite.config.ts'\nexport default { ...base, build: { ...base.build, sourcemap: true } }\n`,
  )
  execFileSync('npx', ['vite-ssg', 'build', '--config', config], {
    cwd: webDir,
    env: { ...process.env, QUILLMERE_OUT_DIR: join(work, 'dist') },
    stdio: ['ignore', 'ignore', 'inherit'],
  })
  const dist = join(work, 'dist')
  const html = readFileSync(join(dist, page, 'index.html'), 'utf8')
  const files = [
    ...new Set(
      [...html.matchAll(/<(?:script|link)\b[^>]*\b(?:src|href)="(\/assets\/[^"]+\.js)"/g)].map((match) => match[1]),
    ),
  ]

  const parts = new Map()
  let total = 0
  for (const file of files) {
    const code = readFileSync(join(dist, file), 'utf8')
    const map = new SourceMapConsumer(JSON.parse(readFileSync(join(dist, `${file}.map`), 'utf8')))
    const gzip = gzipSync(code, { level: 9 }).length / 1024
    total += gzip
    // Bytes per source: each mapping owns the generated text up to the next one.
    const bytes = new Map()
    const lines = code.split('\n')
    let previous = null
    const close = (line, column) => {
      if (!previous) return
      const length =
        previous.line === line
          ? column - previous.column
          : lines[previous.line - 1].length - previous.column +
            lines.slice(previous.line, line - 1).reduce((sum, text) => sum + text.length + 1, 0) +
            column
      // Minified code maps every few characters; a long stretch without a mapping
      // is a module that brought no source map (JSON: catalogues, glyphs).
      const part = length > UNMAPPED_STRETCH ? unmappedPart(lines, previous) : previous.part
      bytes.set(part, (bytes.get(part) ?? 0) + length)
    }
    map.eachMapping((mapping) => {
      close(mapping.generatedLine, mapping.generatedColumn)
      previous = { line: mapping.generatedLine, column: mapping.generatedColumn, part: partOf(mapping.source) }
    })
    close(lines.length, lines.at(-1).length)
    const mapped = [...bytes.values()].reduce((sum, value) => sum + value, 0)
    for (const [part, count] of bytes) parts.set(part, (parts.get(part) ?? 0) + (gzip * count) / mapped)
  }

  console.log(`initial JavaScript of ${page}: ${total.toFixed(1)} KB gzip in ${files.length} files`)
  for (const [part, kb] of [...parts].sort((a, b) => b[1] - a[1]))
    if (kb >= 0.3) console.log(`${kb.toFixed(1).padStart(6)} KB  ${part}`)
  const small = [...parts.values()].filter((kb) => kb < 0.3).reduce((sum, kb) => sum + kb, 0)
  console.log(`${small.toFixed(1).padStart(6)} KB  (parts under 0.3 KB each)`)
} finally {
  rmSync(config, { force: true })
  rmSync(work, { recursive: true, force: true })
}

/** Names a stretch without a mapping by what it holds. */
function unmappedPart(lines, from) {
  const text = lines[from.line - 1].slice(from.column, from.column + 2000)
  if (text.includes('<path')) return '(no source map) icon glyphs'
  if (/[\u0600-\u06ff]/.test(text)) return '(no source map) Persian catalogue'
  return `(no source map) ${text.slice(0, 40)}…`
}

/** The package a source belongs to (scope included), or our own folder under src/. */
function partOf(source) {
  if (!source) return '(unmapped)'
  const modules = source.lastIndexOf('node_modules/')
  if (modules >= 0) {
    const [first, second] = source.slice(modules + 'node_modules/'.length).split('/')
    return first.startsWith('@') ? `${first}/${second}` : first
  }
  const own = source.match(/src\/([^/]+)(?:\/([^/]+))?/)
  if (!own) return source
  return own[2] && !own[2].includes('.') ? `src/${own[1]}/${own[2]}` : `src/${own[1]}`
}
