// A reading session outlives its access token: against a service whose access
// tokens expire after a few seconds, pages not downloaded yet still arrive
// after the token ran out (twice, so the rotated refresh token works too), and
// the reader stays signed in.
import { expect, request as apiRequest, test, type APIRequestContext, type Page } from '@playwright/test'
import { buyBooks } from './purchases'
import { freePort, routeApiTo, startService, type RunningService } from './service'
import { shownPageBox } from './readerSteps'
import { idOf, signIn, startSignedIn } from './session'

const TOKEN_LIFETIME_SECONDS = 5

let service: RunningService
let request: APIRequestContext

test.beforeAll(async () => {
  service = await startService(await freePort(), [
    '--access-token-lifetime',
    String(TOKEN_LIFETIME_SECONDS),
    '--otp-cooldown',
    '0',
    '--otp-hourly-cap',
    '1000',
  ])
  request = await apiRequest.newContext({ baseURL: service.origin })
})
test.afterAll(async () => {
  await request?.dispose()
  await service?.stop()
})

// Page renders and first loads take seconds on a busy machine, and the token must run out twice.
test.describe.configure({ timeout: 120_000 })

/** The page box shows page `n` with its image loaded. */
async function expectPageShown(page: Page, n: number) {
  await shownPageBox(page, n)
  await expect(page.getByTestId('reader-background-load')).toHaveCount(0)
  await expect(page.getByTestId('reader-loading')).toHaveCount(0)
}

/** Let the access token the page holds now run out. */
async function outliveAccessToken(page: Page) {
  // The token's life is counted by the service's clock: nothing to wait on but time.
  await page.waitForTimeout((TOKEN_LIFETIME_SECONDS + 2) * 1000)
}

/** Go to page `n` through the pages grid of the contents panel. */
async function jumpTo(page: Page, n: number) {
  const cell = page.locator(`[data-thumb="${n}"]`)
  if ((await cell.count()) === 0) await page.getByTestId('reader-contents-toggle').click()
  await cell.click()
}

test('pages not downloaded yet still arrive after the access token expired', async ({ page }) => {
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  const imageStatuses: number[] = []
  const refreshes: number[] = []
  page.on('response', (response) => {
    const path = new URL(response.url()).pathname
    if (/\/api\/books\/\d+\/pages\/\d+/.test(path)) imageStatuses.push(response.status())
    if (path === '/api/auth/refresh') refreshes.push(response.status())
  })

  const reader = await signIn(request, '09125550601', 'Long Reader', service.outbox)
  const atlas = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
  await buyBooks(request, reader, [atlas], service.outbox)
  await routeApiTo(page, service.origin)
  await startSignedIn(page, reader)
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  await page.setViewportSize({ width: 1100, height: 800 })

  await page.goto(`/reader/${atlas}?page=1`)
  await expectPageShown(page, 1)
  const firstToken = await page.evaluate(() => localStorage.getItem('access_token'))

  await outliveAccessToken(page)
  // Page 12 is far from page 1: neither prefetched nor shown yet.
  await jumpTo(page, 12)
  await expectPageShown(page, 12)
  await expect(page.getByTestId('reader-indicator')).toHaveText('Page 12 of 24')
  expect(imageStatuses).toContain(401)
  expect(refreshes.length).toBeGreaterThan(0)
  expect(refreshes.every((status) => status === 200)).toBe(true)
  const renewedToken = await page.evaluate(() => localStorage.getItem('access_token'))
  expect(renewedToken).toBeTruthy()
  expect(renewedToken).not.toBe(firstToken)

  // The renewed token runs out too; the refresh token it came with was rotated.
  await outliveAccessToken(page)
  await jumpTo(page, 20)
  await expectPageShown(page, 20)
  await expect(page.getByTestId('reader-indicator')).toHaveText('Page 20 of 24')
  expect(refreshes.every((status) => status === 200)).toBe(true)

  await expect(page).toHaveURL(new RegExp(`/reader/${atlas}`))
  expect(await page.evaluate(() => localStorage.getItem('refresh_token'))).toBeTruthy()
  expect(errors).toEqual([])
})
