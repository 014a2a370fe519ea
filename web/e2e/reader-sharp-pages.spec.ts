// Sharp pages on a dense screen against the real service: the reader asks for
// the page width its box needs in device pixels, swaps to a wider one once a
// zoom settles, prefetches neighbours at the width in use, and downloads each
// page at each width once. Beyond the widest page, tiles of the visible part
// cover the view.
import { expect, test, type Page } from '@playwright/test'
import { buyBooks } from './purchases'
import { idOf, signIn, startSignedIn } from './session'

test.use({ deviceScaleFactor: 2, viewport: { width: 1280, height: 900 } })
// Page renders at the wider widths take seconds on a busy machine.
test.describe.configure({ timeout: 120_000 })

/** Page requests of the reader as "page@width" (the default width has no parameter). */
function recordPageRequests(page: Page): string[] {
  const seen: string[] = []
  page.on('request', (request) => {
    const url = new URL(request.url())
    const match = /^\/api\/books\/\d+\/pages\/(\d+)$/.exec(url.pathname)
    if (match) seen.push(`${match[1]}@${url.searchParams.get('w') ?? '1240'}`)
  })
  return seen
}

/** Page `n`'s image: its own width against its box's width in device pixels. */
async function sharpness(page: Page, n: number) {
  // While a page turns, the leaving page box is still there beside the new one.
  const box = page.locator(`[data-testid="reader-page"][data-page="${n}"]`)
  return box.locator('img').evaluate((image: HTMLImageElement) => ({
    imageWidth: image.naturalWidth,
    boxDeviceWidth: image.getBoundingClientRect().width * window.devicePixelRatio,
  }))
}

test('a 2x screen gets wider pages, a settled zoom a wider one still, each downloaded once', async ({
  page,
  request,
}) => {
  const reader = await signIn(request, '09125550404', 'Sharp Reader')
  const book = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
  await buyBooks(request, reader, [book])
  await startSignedIn(page, reader)
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  const requests = recordPageRequests(page)

  await page.goto(`/reader/${book}?page=2`)
  await expect(page.getByTestId('reader-page').locator('img')).toBeVisible({ timeout: 60_000 })
  // Opening asks for the width the box needs at once, never the default first.
  await expect.poll(() => sharpness(page, 2).then((shown) => shown.imageWidth)).toBe(2480)
  expect(requests).not.toContain('2@1240')
  const opened = await sharpness(page, 2)
  expect(opened.imageWidth).toBeGreaterThanOrEqual(0.95 * opened.boxDeviceWidth)

  await page.getByTestId('reader-zoom-in').click()
  await page.getByTestId('reader-zoom-in').click()
  await expect(page.getByTestId('reader-zoom')).toHaveText('150%')
  await expect
    .poll(() => sharpness(page, 2).then((shown) => shown.imageWidth), { timeout: 60_000 })
    .toBe(3720)
  const zoomed = await sharpness(page, 2)
  expect(zoomed.imageWidth).toBeGreaterThanOrEqual(0.95 * zoomed.boxDeviceWidth)
  // The neighbours follow at the width in use, so the next page turns without a wider download.
  await expect.poll(() => requests.includes('3@3720'), { timeout: 60_000 }).toBe(true)
  await page.keyboard.press('PageDown')
  await expect.poll(() => sharpness(page, 3).then((shown) => shown.imageWidth)).toBe(3720)

  const counts = new Map<string, number>()
  for (const key of requests) counts.set(key, (counts.get(key) ?? 0) + 1)
  expect([...counts].filter(([, count]) => count > 1)).toEqual([])
})

/** Tile requests as "page@width/column,row". */
function recordTileRequests(page: Page): string[] {
  const seen: string[] = []
  page.on('request', (request) => {
    const match = /^\/api\/books\/\d+\/pages\/(\d+)\/tiles\/(\d+)\/(\d+)\/(\d+)$/.exec(
      new URL(request.url()).pathname,
    )
    if (match) seen.push(`${match[1]}@${match[2]}/${match[3]},${match[4]}`)
  })
  return seen
}

/**
 * Points of the view (its middle and corners) not covered by a loaded tile,
 * and the tiles' own widths against their boxes' widths in device pixels.
 */
async function tileCover(page: Page) {
  return page.getByTestId('reader-scroller').evaluate((scroller: HTMLElement) => {
    // The scroller's inside, without its scroll bars.
    const frame = scroller.getBoundingClientRect()
    const left = frame.left + scroller.clientLeft
    const top = frame.top + scroller.clientTop
    const view = { left, top, right: left + scroller.clientWidth, bottom: top + scroller.clientHeight }
    const inset = 24
    const points = [
      [(view.left + view.right) / 2, (view.top + view.bottom) / 2],
      [view.left + inset, view.top + inset],
      [view.right - inset, view.top + inset],
      [view.left + inset, view.bottom - inset],
      [view.right - inset, view.bottom - inset],
    ]
    const tiles = [...scroller.querySelectorAll<HTMLImageElement>('[data-testid="reader-page-tile"]')].filter(
      (tile) => tile.complete && tile.naturalWidth > 0,
    )
    const uncovered = points.filter(([x, y]) =>
      tiles.every((tile) => {
        const box = tile.getBoundingClientRect()
        return x! < box.left || x! > box.right || y! < box.top || y! > box.bottom
      }),
    )
    return {
      uncovered: uncovered.length,
      widths: [...new Set(tiles.map((tile) => tile.dataset.tile?.split('/')[0]))],
      ratios: tiles.map(
        (tile) => tile.naturalWidth / (tile.getBoundingClientRect().width * window.devicePixelRatio),
      ),
    }
  })
}

test('at 300 % in a wide window, tiles of the visible part are as sharp as the screen, each downloaded once', async ({
  page,
  request,
}) => {
  const reader = await signIn(request, '09125550405', 'Tile Reader')
  const book = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
  await buyBooks(request, reader, [book])
  await startSignedIn(page, reader)
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  const tiles = recordTileRequests(page)

  await page.goto(`/reader/${book}?page=2`)
  await expect(page.getByTestId('reader-page').locator('img').first()).toBeVisible({ timeout: 60_000 })
  for (let step = 0; step < 8; step++) await page.getByTestId('reader-zoom-in').click()
  await expect(page.getByTestId('reader-zoom')).toHaveText('300%')

  // The box is 7440 device pixels wide: the widest page (3720) covers half of it, the tiles all of it.
  await expect.poll(() => tileCover(page).then((cover) => cover.uncovered), { timeout: 90_000 }).toBe(0)
  const zoomed = await tileCover(page)
  expect(Math.min(...zoomed.ratios)).toBeGreaterThanOrEqual(0.95)
  // (A zoom that stops for a moment on its way at 200 % may have asked for tiles 4960 wide too.)
  expect(zoomed.widths).toEqual(['7440'])

  // Scrolling to the page's far corner brings that corner's tiles, and none twice.
  await page
    .getByTestId('reader-scroller')
    .evaluate((scroller) => scroller.scrollTo(scroller.scrollWidth, scroller.scrollHeight))
  await expect.poll(() => tileCover(page).then((cover) => cover.uncovered), { timeout: 90_000 }).toBe(0)
  // An A5 page at 7440 is 8 columns by 11 rows.
  expect(tiles).toContain('2@7440/7,10')

  // The next page's tiles at its top, where a turn lands, come ahead: the turn asks for none.
  await expect.poll(() => tiles.includes('3@7440/7,0'), { timeout: 90_000 }).toBe(true)
  await page.waitForLoadState('networkidle')
  const beforeTurn = tiles.length
  await page.keyboard.press('PageDown')
  await expect(page.getByTestId('reader-page').last()).toHaveAttribute('data-page', '3')
  await expect.poll(() => tileCover(page).then((cover) => cover.uncovered), { timeout: 30_000 }).toBe(0)
  expect(tiles.slice(beforeTurn).filter((tile) => tile.startsWith('3@'))).toEqual([])
  expect(new Set(tiles).size).toBe(tiles.length)
})
