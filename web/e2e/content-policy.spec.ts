// The site's content security policy against the built interface: the store,
// the reader and the console do their work under it without one violation.
import { expect, test, type Page } from '@playwright/test'
import { JOURNEYS, prepareWorld, type World } from './readerConsoleScreens'
import { startSignedIn } from './session'

let world: World

test.beforeAll(async ({ playwright }) => {
  world = await prepareWorld((options) => playwright.request.newContext(options))
})

/** Collects every policy violation of every document the page loads. */
async function watchViolations(page: Page): Promise<string[]> {
  const violations: string[] = []
  await page.exposeFunction('reportPolicyViolation', (text: string) => violations.push(text))
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      const report = (window as unknown as { reportPolicyViolation: (text: string) => void })
        .reportPolicyViolation
      void report(`${event.effectiveDirective} blocked ${event.blockedURI} on ${location.pathname}`)
    })
  })
  return violations
}

test.describe.configure({ timeout: 180_000 })

test('the store is served with the policy and runs under it', async ({ page }) => {
  const violations = await watchViolations(page)
  await page.setViewportSize({ width: 1280, height: 900 })
  const answer = await page.goto('/books')
  expect(answer?.headers()['content-security-policy']).toContain("script-src 'self'")
  await expect(page.getByTestId('book-card').first()).toBeVisible({ timeout: 30_000 })
  await page.getByTestId('card-link').first().click()
  await expect(page.locator('h1')).toHaveCount(1)
  await page.waitForLoadState('networkidle')
  expect(violations).toEqual([])

  // An injected inline script is refused and reported: the watch sees what the policy blocks.
  await page.evaluate(() => {
    const script = document.createElement('script')
    script.textContent = 'document.title = "injected"'
    document.body.append(script)
  })
  await expect.poll(() => violations.join()).toContain('script-src-elem blocked inline')
  expect(await page.title()).not.toBe('injected')
})

for (const journey of JOURNEYS)
  test(`${journey.name} runs under the policy`, async ({ page }) => {
    const violations = await watchViolations(page)
    await page.setViewportSize({ width: 1280, height: 860 })
    await startSignedIn(page, world[journey.as])
    for (const step of journey.steps) await step.reach(page, world)
    expect(violations).toEqual([])
  })
