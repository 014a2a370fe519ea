#!/usr/bin/env node
// Words inside a real book: Debian's gnuplot manual (gnuplot-doc, a 311-page
// LaTeX PDF with an outline) uploaded through the console to a stand-in service.
//  1. Reading the text: from the upload's answer to the console record's
//     `text_status` "ready", in ms per page, against `pdftotext` on the same file
//     (median of 3), wall time and CPU time.
//  2. Searching it: 200 one-word queries as the administrator, one after another
//     over one keep-alive connection, median and p95, and the pages found per word.
//  3. Whether the outline came through: the chapters the book's outline answers.
//   node bench/book_search.mjs [build] [web/dist]
// The .deb is kept in $TMPDIR/quillmere-bench-books, so only the first run
// downloads it (`apt-get download`, no root needed).
import { execFileSync, spawnSync } from 'node:child_process'
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { ADMIN_PHONE, freeLoopbackHost, median, signInByOutbox, sleep, startStandIn } from './stand_in.mjs'

const buildDir = resolve(process.argv[2] ?? 'build')
const siteDir = resolve(process.argv[3] ?? 'web/dist')
const CACHE_DIR = join(tmpdir(), 'quillmere-bench-books')
const PACKAGE = 'gnuplot-doc'
const PDF_NAME = 'gnuplot.pdf'
const POLL_MS = 50
const READY_TIMEOUT_MS = 10 * 60_000
const PDFTOTEXT_RUNS = 3
const QUERIES = 200
const LIMIT = 20
const EXTRACTION_GOAL = 1.0
const SEARCH_P95_GOAL_MS = 20
// Common and rare words of the manual, prefixes ("param" finds parametric,
// parameter…), and one that is nowhere in it.
const WORDS = [
  'plot',
  'axis',
  'param',
  'the',
  'palette',
  'histogram',
  'termin',
  'cubehelix',
  'linewidth',
  'zircon',
]

function clockTicks() {
  try {
    return Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100
  } catch {
    return 100 // Linux's usual tick rate
  }
}
const CLOCK_TICKS = clockTicks()

function fail(message) {
  console.error(`book_search: ${message}`)
  process.exit(1)
}

function findFile(folder, name) {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name)
    if (entry.isDirectory()) {
      const found = findFile(path, name)
      if (found) return found
    } else if (entry.name === name) return path
  }
  return null
}

/** The manual's PDF, from the cached package or a fresh download of it. */
function fetchBook() {
  mkdirSync(CACHE_DIR, { recursive: true })
  const cachedDeb = () =>
    readdirSync(CACHE_DIR).find((name) => name.startsWith(`${PACKAGE}_`) && name.endsWith('.deb'))
  if (!cachedDeb()) {
    console.log(`downloading ${PACKAGE} into ${CACHE_DIR}`)
    const download = spawnSync('apt-get', ['download', PACKAGE], { cwd: CACHE_DIR, encoding: 'utf8' })
    if (download.error || download.status !== 0 || !cachedDeb()) {
      const why = download.error?.message ?? download.stderr?.trim().split('\n').slice(-3).join('\n') ?? ''
      fail(
        `could not download the Debian package ${PACKAGE} (needs apt with a reachable mirror; ` +
          `or put its .deb into ${CACHE_DIR}):\n${why}`,
      )
    }
  }
  const deb = join(CACHE_DIR, cachedDeb())
  const unpacked = join(CACHE_DIR, 'unpacked')
  let pdf = existsSync(unpacked) ? findFile(unpacked, PDF_NAME) : null
  if (!pdf) {
    rmSync(unpacked, { recursive: true, force: true })
    const extract = spawnSync('dpkg-deb', ['-x', deb, unpacked], { encoding: 'utf8' })
    if (extract.error || extract.status !== 0)
      fail(`could not unpack ${deb}: ${extract.error?.message ?? extract.stderr}`)
    pdf = findFile(unpacked, PDF_NAME)
    if (!pdf) fail(`${deb} holds no ${PDF_NAME}`)
  }
  return pdf
}

async function api(origin, method, path, token, body) {
  const response = await fetch(origin + path, {
    method,
    headers: {
      ...(!(body instanceof FormData) && body !== undefined && { 'Content-Type': 'application/json' }),
      ...(token && { Authorization: `Bearer ${token}` }),
    },
    body: body instanceof FormData ? body : body && JSON.stringify(body),
  })
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`)
  return response.json()
}

async function adminToken(service) {
  return (await signInByOutbox(service, ADMIN_PHONE, 'Bench Admin')).access_token
}

/** Polls until `done()` is true; throws with `what()` after the time limit. */
async function waitFor(done, what) {
  const deadline = performance.now() + READY_TIMEOUT_MS
  for (;;) {
    if (await done()) return
    if (performance.now() > deadline) throw new Error(`${what()} after ${READY_TIMEOUT_MS / 60_000} min`)
    await sleep(POLL_MS)
  }
}

// ---- CPU time, from /proc: a process tree's user + system time in ms, the
// reaped children included (the service's render workers are its descendants).

function procStat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8')
    // The command name is in parentheses and may hold spaces: fields count from after it.
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ')
    return {
      ppid: Number(fields[1]),
      own: Number(fields[11]) + Number(fields[12]),
      reaped: Number(fields[13]) + Number(fields[14]),
    }
  } catch {
    return null // gone meanwhile
  }
}

function treeCpuMs(root) {
  const children = new Map()
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue
    const stat = procStat(name)
    if (stat) children.set(stat.ppid, [...(children.get(stat.ppid) ?? []), Number(name)])
  }
  let ticks = 0
  const stack = [root]
  while (stack.length) {
    const pid = stack.pop()
    const stat = procStat(pid)
    if (!stat) continue
    ticks += stat.own + stat.reaped
    stack.push(...(children.get(pid) ?? []))
  }
  return (ticks * 1000) / CLOCK_TICKS
}

/** The service process of a stand-in, found by its outbox file on the command line. */
function servicePid(service) {
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue
    try {
      const args = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0')
      if (args[0].endsWith('quillmere-service') && args.includes(service.outbox)) return Number(name)
    } catch {
      // gone meanwhile
    }
  }
  return null
}

// ---- the steps

/** pdftotext on the whole book: median wall and CPU time of a few runs, and what it wrote. */
function timePdftotext(pdf, options = []) {
  const out = mkdtempSync(join(tmpdir(), 'quillmere-bench-text-'))
  try {
    const walls = []
    const cpus = []
    for (let run = 0; run < PDFTOTEXT_RUNS; run++) {
      const before = procStat('self').reaped
      const started = performance.now()
      const result = spawnSync('pdftotext', [...options, pdf, join(out, 'book.txt')])
      walls.push(performance.now() - started)
      cpus.push(((procStat('self').reaped - before) * 1000) / CLOCK_TICKS)
      if (result.error || result.status !== 0)
        throw new Error(`pdftotext failed: ${result.error?.message ?? result.stderr}`)
    }
    return { wall: median(walls), cpu: median(cpus), text: readFileSync(join(out, 'book.txt'), 'utf8') }
  } finally {
    rmSync(out, { recursive: true, force: true })
  }
}

async function searchOnce(origin, token, bookId, word) {
  const started = performance.now()
  const response = await fetch(
    `${origin}/api/books/${bookId}/search?q=${encodeURIComponent(word)}&limit=${LIMIT}`,
    {
      headers: { Authorization: `Bearer ${token}` },
    },
  )
  const answer = await response.json()
  const took = performance.now() - started
  if (!response.ok) throw new Error(`search "${word}": ${response.status} ${JSON.stringify(answer)}`)
  if (answer.pending) throw new Error(`search "${word}": the text is still pending`)
  return { took, answer }
}

/** Pages of pdftotext's text (form feed between pages) holding a word that begins with `prefix`. */
function pagesBeginning(text, prefix) {
  const word = new RegExp(`(?<![\\p{L}\\p{N}])${prefix}`, 'iu')
  return text.split('\f').filter((page) => word.test(page)).length
}

const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.ceil(share * values.length) - 1]
const fixed = (value, digits = 1) => value.toFixed(digits)

const pdf = fetchBook()
console.log(`book: ${pdf} (${(statSync(pdf).size / 1e6).toFixed(2)} MB)`)
// Timed before the service starts: the runs block this process, and nothing of the service's should wait on them.
const poppler = timePdftotext(pdf)
// Words with their boxes, as the service keeps them: for reference only, the goal is against plain text.
const popplerBoxes = timePdftotext(pdf, ['-bbox'])
const service = await startStandIn({ buildDir, siteDir, host: await freeLoopbackHost() })
try {
  const { origin } = service
  const token = await adminToken(service)
  const pid = servicePid(service)

  // The demo catalogue's books are read at start; the manual should not queue behind them.
  await waitFor(
    async () => {
      const { books } = await api(origin, 'GET', '/api/admin/books', token)
      return books.every((book) => book.text_status !== 'pending')
    },
    () => 'the demo books were still being read',
  )

  const book = await api(origin, 'POST', '/api/admin/books', token, {
    title: 'gnuplot manual (benchmark)',
    price: 0,
  })
  const form = new FormData()
  form.append('file', new Blob([readFileSync(pdf)], { type: 'application/pdf' }), PDF_NAME)
  const uploaded = await api(origin, 'POST', `/api/admin/books/${book.id}/upload-pdf`, token, form)
  const pages = uploaded.page_count
  const cpuBefore = pid ? treeCpuMs(pid) : NaN
  const answered = performance.now()
  let status = uploaded.book.text_status
  await waitFor(
    async () => {
      status = (await api(origin, 'GET', `/api/admin/books/${book.id}`, token)).text_status
      if (status === 'failed')
        throw new Error('the service could not read the book\'s text (text_status "failed")')
      return status === 'ready'
    },
    () => `the book's text was not ready (text_status "${status}")`,
  )
  const extraction = performance.now() - answered
  const extractionCpu = pid ? treeCpuMs(pid) - cpuBefore : NaN

  const perPage = (ms) => (Number.isFinite(ms) ? `${fixed(ms / pages, 2)} ms/page` : 'unknown')
  console.log(`\ntext of ${pages} pages, upload answered → text_status "ready" (polled every ${POLL_MS} ms):`)
  console.log(
    `  service:   ${fixed(extraction / 1000, 2)} s, ${perPage(extraction)} (CPU, service and workers: ${perPage(extractionCpu)})`,
  )
  console.log(
    `  pdftotext: ${fixed(poppler.wall / 1000, 2)} s, ${perPage(poppler.wall)} (CPU ${perPage(poppler.cpu)}), median of ${PDFTOTEXT_RUNS}`,
  )
  console.log(
    `  pdftotext -bbox (words with boxes): ${perPage(popplerBoxes.wall)} (CPU ${perPage(popplerBoxes.cpu)})`,
  )
  console.log(
    `  service / pdftotext: ${fixed(extraction / poppler.wall, 2)} wall, ${fixed(extractionCpu / poppler.cpu, 2)} CPU (goal ≤ ${EXTRACTION_GOAL})`,
  )

  // One of each word first: warms the connection and the database's pages, and gives the hit counts.
  const found = new Map()
  for (const word of WORDS) found.set(word, (await searchOnce(origin, token, book.id, word)).answer)
  const times = []
  const byWord = new Map(WORDS.map((word) => [word, []]))
  const searchCpuBefore = pid ? treeCpuMs(pid) : NaN
  for (let index = 0; index < QUERIES; index++) {
    const word = WORDS[index % WORDS.length]
    const { took } = await searchOnce(origin, token, book.id, word)
    times.push(took)
    byWord.get(word).push(took)
  }
  const searchCpu = (pid ? treeCpuMs(pid) - searchCpuBefore : NaN) / QUERIES
  console.log(
    `\nsearch: ${QUERIES} one-word queries (limit ${LIMIT}) as the administrator, one at a time, keep-alive`,
  )
  console.log(
    `  median ${fixed(median(times), 2)} ms, p95 ${fixed(percentile(times, 0.95), 2)} ms (goal < ${SEARCH_P95_GOAL_MS} ms), max ${fixed(Math.max(...times), 2)} ms; ` +
      `service CPU ${Number.isFinite(searchCpu) ? `${fixed(searchCpu, 2)} ms` : 'unknown'} a query`,
  )
  for (const word of WORDS) {
    const answer = found.get(word)
    const words = answer.hits.reduce((sum, hit) => sum + hit.boxes.length, 0)
    console.log(
      `  ${word.padEnd(10)} ${String(answer.total).padStart(3)} pages (pdftotext's text: ${String(pagesBeginning(poppler.text, word)).padStart(3)}), ` +
        `${String(answer.hits.length).padStart(2)} hits answered (${String(words).padStart(3)} words marked), ` +
        `median ${fixed(median(byWord.get(word)), 2)} ms`,
    )
  }

  const { chapters } = await api(origin, 'GET', `/api/books/${book.id}/outline`, token)
  const top = chapters.filter((chapter) => chapter.level === 0).length
  const deepest = chapters.reduce((level, chapter) => Math.max(level, chapter.level), 0)
  console.log(
    `\noutline: ${chapters.length ? `came through, ${chapters.length} entries (${top} at the top, ${deepest + 1} levels)` : 'MISSING (no chapters)'}`,
  )
  if (chapters.length)
    console.log(
      `  first: ${chapters
        .slice(0, 3)
        .map((c) => `"${c.title}" p. ${c.page_number}`)
        .join(', ')}`,
    )
} catch (error) {
  console.error(
    `book_search: ${error.message}${error.cause ? ` (${error.cause.message ?? error.cause})` : ''}`,
  )
  process.exitCode = 1
} finally {
  await service.stop()
}
