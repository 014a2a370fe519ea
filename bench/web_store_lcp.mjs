#!/usr/bin/env node
// Largest contentful paint of the store page (/books) in Chromium with the CPU
// slowed four times (CDP Emulation.setCPUThrottlingRate): cold loads signed out
// and signed in, and warm starts (a second visit in the same browser profile,
// so the browser's cache and the kept catalogue are there), median of several
// runs, and for the median run
// what the paint waited for: the element, and when the document, scripts,
// style sheets, fonts, catalog requests and covers arrived.
//   node bench/web_store_lcp.mjs [build] [web/dist] [runs]
// The page must come from the origin the interface was built for
// (SITE_ORIGIN, default http://127.0.0.1:8787) without anything in between, so
// the script reruns itself in a private network namespace (its own loopback)
// where the service listens on that very address; nothing outside is touched.
import { spawnSync } from 'node:child_process'
import { createRequire } from 'node:module'
import { resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { median, signInByOutbox, startStandIn } from './stand_in.mjs'

const buildDir = resolve(process.argv[2] ?? 'build')
const siteDir = resolve(process.argv[3] ?? 'web/dist')
const RUNS = Number(process.argv[4] ?? 7)
const CPU_SLOWDOWN = Number(process.env.CPU_SLOWDOWN ?? 4)
const GOAL_MS = 1000
const WARM_GOAL_MS = 600
const siteOrigin = new URL(process.env.SITE_ORIGIN || 'http://127.0.0.1:8787')
const READER_PHONE = '09129990001'

if (!process.env.QUILLMERE_BENCH_NETNS) {
  // A user and network namespace of our own: its loopback is empty, so the
  // service can take the site's port whatever runs on the machine's loopback.
  const script = fileURLToPath(import.meta.url)
  const child = spawnSync(
    'unshare',
    ['-rn', 'sh', '-c', 'ip link set lo up && exec "$@"', 'sh', process.execPath, script, buildDir, siteDir, String(RUNS)],
    { stdio: 'inherit', env: { ...process.env, QUILLMERE_BENCH_NETNS: '1' } },
  )
  process.exit(child.status ?? 1)
}

const require = createRequire(new URL('../web/package.json', import.meta.url))
const { chromium } = require('@playwright/test')

async function startService() {
  return startStandIn({ buildDir, siteDir, host: siteOrigin.host })
}

/** Installed before the page's scripts: keeps every LCP candidate and the first contentful paint. */
function observePaints() {
  window.__paints = { lcp: [], fcp: null }
  const describe = (element) => {
    if (!element) return 'removed element'
    const test = element.closest('[data-testid]')?.getAttribute('data-testid')
    const text = element.tagName === 'IMG' ? '' : ` "${(element.textContent || '').trim().slice(0, 30)}"`
    return `<${element.tagName.toLowerCase()}>${text}${test ? ` in ${test}` : ''}`
  }
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries())
      window.__paints.lcp.push({
        time: entry.startTime,
        size: entry.size,
        url: entry.url,
        element: describe(entry.element),
      })
  }).observe({ type: 'largest-contentful-paint', buffered: true })
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries())
      if (entry.name === 'first-contentful-paint') window.__paints.fcp = entry.startTime
  }).observe({ type: 'paint', buffered: true })
}

/** What arrived when, from the page's own resource timing. */
function arrivals() {
  const kind = (name, type) => {
    if (/\/api\/books\/\d+\/cover/.test(name) || /\.(jpe?g|png|webp)(\?|$)/.test(name)) return 'cover or image'
    if (name.includes('/api/')) return 'request'
    if (/\.woff2?(\?|$)/.test(name)) return 'font'
    if (name.endsWith('.css')) return 'style'
    if (name.endsWith('.js')) return 'script'
    return type
  }
  const navigation = performance.getEntriesByType('navigation')[0]
  return [
    { kind: 'document', name: location.pathname, start: 0, end: navigation.responseEnd },
    ...performance.getEntriesByType('resource').map((entry) => ({
      kind: kind(entry.name, entry.initiatorType),
      name: new URL(entry.name).pathname + new URL(entry.name).search,
      start: entry.startTime,
      end: entry.responseEnd,
    })),
  ]
}

/** One measured load of /books in a fresh profile; `warm` visits once before, so caches and the kept catalogue are there. */
async function storeLoad(browser, session, { warm = false } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  try {
    if (session)
      await context.addInitScript((answer) => {
        localStorage.setItem('access_token', answer.access_token)
        localStorage.setItem('refresh_token', answer.refresh_token)
        localStorage.setItem('user', JSON.stringify(answer.user))
      }, session)
    await context.addInitScript(observePaints)
    if (warm) {
      const first = await context.newPage()
      await first.goto(`${siteOrigin.origin}/books`, { waitUntil: 'load', timeout: 60_000 })
      await first.waitForSelector('[data-testid="store-grid"]', { timeout: 60_000 })
      await first.waitForLoadState('networkidle', { timeout: 60_000 })
      await first.close()
    }
    const page = await context.newPage()
    const cdp = await context.newCDPSession(page)
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN })
    await page.goto(`${siteOrigin.origin}/books`, { waitUntil: 'load', timeout: 60_000 })
    await page.waitForSelector('[data-testid="store-grid"], [data-testid="store-empty"]', { timeout: 60_000 })
    await page.waitForLoadState('networkidle', { timeout: 60_000 })
    // Candidates stop at the first input; until then the last one is the largest so far.
    const paints = await page.evaluate(() => window.__paints)
    const lcp = paints.lcp.at(-1)
    return { lcp: lcp.time, fcp: paints.fcp, element: lcp.element, url: lcp.url, arrivals: await page.evaluate(arrivals) }
  } finally {
    await context.close()
  }
}

function printRun(label, run) {
  console.log(`  ${label}: LCP ${run.lcp.toFixed(0)} ms (${run.element}${run.url ? ` ${new URL(run.url).pathname}` : ''}), FCP ${run.fcp?.toFixed(0)} ms`)
  const shown = run.arrivals.filter((entry) => entry.end <= run.lcp + 1)
  const later = run.arrivals.length - shown.length
  for (const entry of shown)
    console.log(`    ${entry.start.toFixed(0).padStart(5)} → ${entry.end.toFixed(0).padStart(5)} ms  ${entry.kind.padEnd(14)} ${entry.name}`)
  if (later) console.log(`    (${later} more arrived after the paint)`)
}

const service = await startService()
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
})
try {
  // One load first, not counted: the service renders and keeps the covers on their first request.
  await storeLoad(browser, null)
  const session = await signInByOutbox(service, READER_PHONE, 'Bench Reader')
  console.log(`store page loads, CPU slowed ${CPU_SLOWDOWN}×, ${RUNS} runs each (medians)`)
  for (const [label, who, warm, goal] of [
    ['signed out', null, false, GOAL_MS],
    ['signed in', session, false, GOAL_MS],
    ['warm start (second visit, same profile), signed in', session, true, WARM_GOAL_MS],
  ]) {
    const runs = []
    for (let run = 0; run < RUNS; run++) runs.push(await storeLoad(browser, who, { warm }))
    const lcp = median(runs.map((run) => run.lcp))
    const fcp = median(runs.map((run) => run.fcp ?? NaN))
    console.log(
      `${label}: LCP median ${lcp.toFixed(0)} ms (runs ${runs.map((run) => run.lcp.toFixed(0)).join(', ')}), FCP median ${fcp.toFixed(0)} ms, against the goal of ${goal} ms ${(lcp / goal).toFixed(2)}`,
    )
    printRun('median run', [...runs].sort((a, b) => a.lcp - b.lcp)[Math.floor(runs.length / 2)])
  }
} finally {
  await browser.close()
  await service.stop()
}
