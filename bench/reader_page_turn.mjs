#!/usr/bin/env node
// Page turns from the reader's cache in Chromium: the time from a key press to
// the new page image painted (median over 50 turns), against the frame interval
// measured in the same run, and the share of turns whose page was already
// cached when the key went down. The reader pauses between turns the way a
// reader pauses to read, so the neighbour prefetch has its chance. Then it goes
// back over the last pages read: page images are answered "private, no-cache",
// so only the reader's own memory keeps those turns free of the network.
// Last, sharpness on a 2x screen: at 300 % zoom, in a 1280 and a 420 px window,
// the width of the page image shown against its box's width in device pixels,
// and where the widest page image is too narrow, the same for the tiles laid
// over it, with the time from the last zoom step until they cover the view.
//   node bench/reader_page_turn.mjs build web/dist
// The page is loaded from the built site's own origin (SITE_ORIGIN, default
// http://127.0.0.1:8787); every request to it is answered by a private service
// on a free port, so nothing that listens on 8787 is touched.
import { createRequire } from 'node:module'
import { resolve } from 'node:path'
import { ADMIN_PHONE, freeLoopbackHost, median, signInByOutbox, sleep, startStandIn } from './stand_in.mjs'

const buildDir = resolve(process.argv[2] ?? 'build')
const siteDir = resolve(process.argv[3] ?? 'web/dist')
const siteOrigin = (process.env.SITE_ORIGIN || 'http://127.0.0.1:8787').replace(/\/$/, '')
const TURNS = 50
const READING_PAUSE_MS = 600
const BACK_TURNS = 10
const BOOKS = ['Oral Surgery Handbook', 'Board Exam Review: Dentistry']

const require = createRequire(new URL('../web/package.json', import.meta.url))
const { chromium } = require('@playwright/test')

/** In the page: the loaded tiles, the narrowest's width against its box in device pixels, and whether they cover the view's middle and corners. */
function tilesInView(scroller) {
  const frame = scroller.getBoundingClientRect()
  const left = frame.left + scroller.clientLeft + 24
  const top = frame.top + scroller.clientTop + 24
  const right = left + scroller.clientWidth - 48
  const bottom = top + scroller.clientHeight - 48
  const points = [[(left + right) / 2, (top + bottom) / 2], [left, top], [right, top], [left, bottom], [right, bottom]]
  const tiles = [...scroller.querySelectorAll('[data-testid="reader-page-tile"]')].filter(
    (tile) => tile.complete && tile.naturalWidth > 0,
  )
  const boxes = tiles.map((tile) => tile.getBoundingClientRect())
  return {
    count: tiles.length,
    minRatio: Math.min(...tiles.map((tile, at) => tile.naturalWidth / (boxes[at].width * window.devicePixelRatio))),
    coverView: points.every(([x, y]) => boxes.some((box) => x >= box.left && x <= box.right && y >= box.top && y <= box.bottom)),
  }
}

async function startService() {
  return startStandIn({ buildDir, siteDir, host: await freeLoopbackHost() })
}

async function api(origin, method, path, token, body) {
  const response = await fetch(origin + path, {
    method,
    headers: {
      'Content-Type': 'application/json',
      ...(token && { Authorization: `Bearer ${token}` }),
    },
    body: body && JSON.stringify(body),
  })
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status}`)
  return response.json()
}

/** Sign the administrator in and buy the benchmark's books with the wallet. */
async function readerSession(service) {
  const session = await signInByOutbox(service, ADMIN_PHONE, 'Bench Reader')
  const token = session.access_token
  await api(service.origin, 'PATCH', `/api/admin/users/${session.user.id}/balance?balance=100000000`, token)
  const { books } = await api(service.origin, 'GET', '/api/books?limit=50', token)
  const chosen = BOOKS.map((title) => books.find((book) => book.title === title))
  await api(service.origin, 'POST', '/api/cart/checkout', token, {
    book_ids: chosen.map((book) => book.id),
  })
  return { session, books: chosen }
}

/** Puts the session into the page's storage before its scripts run, as the sign-in screen does; English texts. */
function holdSession(page, session) {
  return page.addInitScript((answer) => {
    localStorage.setItem('access_token', answer.access_token)
    localStorage.setItem('refresh_token', answer.refresh_token)
    localStorage.setItem('user', JSON.stringify(answer.user))
    localStorage.setItem('locale', 'en')
  }, session)
}

/** Answers every request to the site origin from the private service. */
async function serveFrom(page, origin) {
  await page.route(`${siteOrigin}/**`, async (route) => {
    const request = route.request()
    const response = await route.fetch({
      url: request.url().replace(siteOrigin, origin),
    })
    await route.fulfill({ response })
  })
}

/** Installed in the page: times one key press to the frame that shows page `expected`. */
function installTimer() {
  window.__armTurn = (expected) => {
    window.__turn = new Promise((done) => {
      let pressedAt = 0
      window.addEventListener('keydown', () => (pressedAt = performance.now()), { capture: true, once: true })
      const shown = () => {
        const box = document.querySelector(`[data-testid="reader-page"][data-page="${expected}"] img`)
        return box && box.complete && box.naturalWidth > 0
      }
      const check = () => {
        if (pressedAt && shown()) {
          // The next animation frame runs after the frame that painted the new page.
          requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - pressedAt)))
          observer.disconnect()
        }
      }
      const observer = new MutationObserver(check)
      observer.observe(document.body, {
        subtree: true,
        childList: true,
        attributes: true,
      })
      window.addEventListener('keydown', () => setTimeout(check), {
        once: true,
      })
    })
  }
  window.__frameInterval = () =>
    new Promise((done) => {
      const stamps = []
      const tick = (time) => {
        stamps.push(time)
        if (stamps.length < 61) requestAnimationFrame(tick)
        else
          done(
            stamps
              .slice(1)
              .map((stamp, index) => stamp - stamps[index])
              .sort((a, b) => a - b)[30],
          )
      }
      requestAnimationFrame(tick)
    })
}

const service = await startService()
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH || '/usr/bin/chromium',
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
  ],
})
try {
  const { session, books } = await readerSession(service)
  const page = await browser.newPage({
    viewport: { width: 1280, height: 800 },
  })
  await serveFrom(page, service.origin)
  await holdSession(page, session)
  await page.addInitScript(installTimer)

  // Pages fetched so far (finished downloads), to tell whether a turn found its page cached.
  const fetched = new Set()
  page.on('requestfinished', (request) => {
    const match = request.url().match(/\/api\/books\/(\d+)\/pages\/(\d+)$/)
    if (match) fetched.add(`${match[1]}:${match[2]}`)
  })

  const times = []
  const cached = []
  let shown = { book: books[0], page: 1 }
  for (const book of books) {
    await page.goto(`${siteOrigin}/reader/${book.id}?page=1`)
    await page.waitForSelector('[data-testid="reader-page"][data-page="1"] img', { timeout: 60_000 })
    for (let next = 2; next <= book.page_count && times.length < TURNS; next++) {
      await sleep(READING_PAUSE_MS)
      cached.push(fetched.has(`${book.id}:${next}`))
      await page.evaluate((expected) => window.__armTurn(expected), next)
      await page.keyboard.press('ArrowDown')
      times.push(await page.evaluate(() => window.__turn))
      shown = { book, page: next }
    }
  }

  let backRequests = 0
  const countBackRequests = (request) => {
    if (/\/api\/books\/\d+\/pages\/\d+(\?|$)/.test(request.url())) backRequests++
  }
  page.on('request', countBackRequests)
  const backTimes = []
  for (let previous = shown.page - 1; previous >= Math.max(1, shown.page - BACK_TURNS); previous--) {
    await sleep(READING_PAUSE_MS / 3)
    await page.evaluate((expected) => window.__armTurn(expected), previous)
    await page.keyboard.press('ArrowUp')
    backTimes.push(await page.evaluate(() => window.__turn))
  }
  page.off('request', countBackRequests)
  const frame = await page.evaluate(() => window.__frameInterval())
  const turn = median(times)
  const hits = cached.slice(1).filter(Boolean).length
  console.log(`page turns from the cache: ${times.length} turns over ${books.length} books`)
  console.log(
    `median key press to new page painted: ${turn.toFixed(1)} ms (frame interval here ${frame.toFixed(1)} ms)`,
  )
  console.log(
    `in frames: ${(turn / frame).toFixed(2)} (goal ≤ 2); against 33 ms: ${(turn / 33).toFixed(2)} (goal ≤ 1)`,
  )
  console.log(
    `next page already cached: ${hits} of ${cached.length - 1} turns after the first (goal: all); first turn: ${cached[0] ? 'cached' : 'not cached'}`,
  )
  console.log(
    `back over pages already read: ${backTimes.length} turns, median ${median(backTimes).toFixed(1)} ms, ${backRequests} page requests (goal: 0)`,
  )

  for (const width of [1280, 420]) {
    const dense = await browser.newPage({ viewport: { width, height: 800 }, deviceScaleFactor: 2 })
    await serveFrom(dense, service.origin)
    await holdSession(dense, session)
    await dense.goto(`${siteOrigin}/reader/${books[0].id}?page=1`)
    const image = dense.locator('[data-testid="reader-page"][data-page="1"] > img')
    await image.waitFor({ timeout: 60_000 })
    // 100 % to 300 % in steps of 25; the narrow layout shows no zoom figure to watch.
    for (let step = 0; step < 8; step++) await dense.keyboard.press('Control+=')
    const zoomed = performance.now()
    // The wider image arrives once the zoom has settled and it is rendered and decoded.
    // Sampled every 100 ms for 60 s at most: the page image until it has kept its width for
    // 5 s, and the tiles until they cover the view (only where the widest page is too narrow).
    let shown = null
    let tiles = null
    let coveredAfter = null
    for (let sample = 0, steady = 0; sample < 600; sample++) {
      await sleep(100)
      const now = await image.evaluate((element) => ({
        imageWidth: element.naturalWidth,
        boxDeviceWidth: element.getBoundingClientRect().width * window.devicePixelRatio,
      }))
      steady = shown && now.imageWidth === shown.imageWidth ? steady + 1 : 0
      shown = now
      const tiled = shown.imageWidth < 0.95 * shown.boxDeviceWidth
      if (tiled && coveredAfter === null) {
        tiles = await dense.getByTestId('reader-scroller').evaluate(tilesInView)
        if (tiles.coverView) coveredAfter = performance.now() - zoomed
      }
      if (steady >= 50 && (!tiled || coveredAfter !== null)) break
    }
    console.log(
      `2x screen, ${width} px window, 300 %: image ${shown.imageWidth} px for a box of ${Math.round(shown.boxDeviceWidth)} device px, ratio ${(shown.imageWidth / shown.boxDeviceWidth).toFixed(2)} (goal ≥ 0.95)`,
    )
    if (shown.imageWidth < 0.95 * shown.boxDeviceWidth) {
      console.log(
        `  tiles over it: ${tiles.count} loaded, narrowest ratio ${tiles.minRatio.toFixed(2)} (goal ≥ 0.95), the view ${coveredAfter !== null ? `covered ${Math.round(coveredAfter)} ms after the last zoom step (each tile rendered on its first request)` : 'not covered in 60 s'}`,
      )
    }
    await dense.close()
  }
} finally {
  await browser.close()
  await service.stop()
}
