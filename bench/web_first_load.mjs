#!/usr/bin/env node
// First load of a built page: what its HTML makes the browser fetch before the
// screen can run. Sums the scripts and module preloads it names (gzip level 9,
// as a server would send them), the style sheets, and counts the requests.
//   node bench/web_first_load.mjs [web/dist] [/books]
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { gzipSync } from 'node:zlib'

const distDir = process.argv[2] ?? 'web/dist'
const page = process.argv[3] ?? '/books'
/** The budget for the page's initial JavaScript, and the stretch goal (gzip KB). */
const GOAL_KB = 100
const STRETCH_KB = 60

const html = readFileSync(join(distDir, page, 'index.html'), 'utf8')
const attribute = (tag, name) => tag.match(new RegExp(`\\s${name}="([^"]*)"`))?.[1]
const tags = (pattern) => [...html.matchAll(pattern)].map((match) => match[0])

const scripts = tags(/<script\b[^>]*\bsrc="[^"]*"[^>]*>/g).map((tag) => attribute(tag, 'src'))
const preloads = tags(/<link\b[^>]*\brel="modulepreload"[^>]*>/g).map((tag) => attribute(tag, 'href'))
const styles = tags(/<link\b[^>]*\brel="stylesheet"[^>]*>/g).map((tag) => attribute(tag, 'href'))

const local = (href) => href && href.startsWith('/') && !href.startsWith('//')
const gzipKb = (href) => gzipSync(readFileSync(join(distDir, href)), { level: 9 }).length / 1024
const sum = (hrefs) => [...new Set(hrefs.filter(local))].reduce((total, href) => total + gzipKb(href), 0)

const javascript = sum([...scripts, ...preloads])
const css = sum(styles)
const requests = 1 + new Set([...scripts, ...preloads, ...styles].filter(local)).size

console.log(`page ${page} in ${distDir}`)
console.log(`initial JavaScript: ${javascript.toFixed(1)} KB gzip (${new Set([...scripts, ...preloads]).size} files)`)
console.log(`CSS: ${css.toFixed(1)} KB gzip (${new Set(styles).size} files)`)
console.log(`requests named by the HTML, the HTML included: ${requests}`)
console.log(`JavaScript against the budget of ${GOAL_KB} KB: ${(javascript / GOAL_KB).toFixed(2)}`)
console.log(`JavaScript against the stretch goal of ${STRETCH_KB} KB: ${(javascript / STRETCH_KB).toFixed(2)}`)
