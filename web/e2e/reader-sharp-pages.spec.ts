// Sharp pages on a dense screen against the real service: the reader asks for
// the page width its box needs in device pixels, swaps to a wider one once a
// zoom settles, prefetches neighbours at the width in use, and downloads each
// page at each width once.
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
