// Module preloads for everything a prerendered page's scripts import
// statically. The prerender names only the chunks of the components it drew,
// so the chunks those import (a card, a loader) were found only once their
// importer had arrived and been parsed: one more round trip before the first
// screen. Their links are added next to the page's own.
import { readFileSync } from 'node:fs'
import { join } from 'node:path'

const SCRIPT_OR_PRELOAD =
  /<(?:script type="module"[^>]*\ssrc|link rel="modulepreload"[^>]*\shref)="\/assets\/([^"]+\.js)"/g
const STATIC_IMPORT = /(?:from|import)\s*"\.\/([^"]+\.js)"/g

/** The chunks `chunk` imports statically, directly or through others (not `chunk` itself). */
export function staticImports(chunk, readChunk) {
  const found = new Set()
  const pending = [chunk]
  while (pending.length > 0) {
    for (const [, imported] of readChunk(pending.pop()).matchAll(STATIC_IMPORT)) {
      if (imported === chunk || found.has(imported)) continue
      found.add(imported)
      pending.push(imported)
    }
  }
  return found
}

/** `html` with a module preload for every static import of its scripts that it does not name yet. */
export function withImportPreloads(html, assetsDir) {
  const named = new Set([...html.matchAll(SCRIPT_OR_PRELOAD)].map((match) => match[1]))
  const readChunk = (file) => readFileSync(join(assetsDir, file), 'utf8')
  const missing = new Set()
  for (const chunk of named)
    for (const imported of staticImports(chunk, readChunk)) if (!named.has(imported)) missing.add(imported)
  if (missing.size === 0) return html
  const links = [...missing]
    .map((file) => `<link rel="modulepreload" crossorigin="" href="/assets/${file}">`)
    .join('')
  return html.replace('</head>', `${links}</head>`)
}
