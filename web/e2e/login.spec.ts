// Code sign-in and registration through the real service, with the codes read
// from its outbox: redirects, names, wrong codes, the resend cooldown and
// blocked accounts.
import { expect, test, type APIRequestContext, type Page } from '@playwright/test'
import { E2E_ADMIN_PHONE } from './origin'
import { freePort, startService } from './service'
import { interfaceReady, lastCodeFor, signIn } from './session'

async function inEnglish(page: Page) {
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
}

async function askForCode(page: Page, phone: string) {
  await interfaceReady(page)
  await page.getByTestId('phone-input').fill(phone)
  await page.getByTestId('send-code').click()
  await expect(page.getByTestId('code-input')).toBeFocused()
}

async function enterCode(page: Page, code: string) {
  await page.getByTestId('code-input').fill(code)
  await page.getByTestId('verify-code').click()
}

async function block(request: APIRequestContext, userId: unknown) {
  const admin = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
  const answer = await request.patch(`/api/admin/users/${userId}/block?blocked=true`, {
    headers: { Authorization: `Bearer ${admin.access_token}` },
  })
  expect(answer.status()).toBe(200)
}

test.describe('code sign-in', () => {
  test.beforeEach(async ({ page }) => inEnglish(page))

  test('signs in by phone and lands on the redirect', async ({ page, request }) => {
    await signIn(request, '09125550001', 'Returning Reader') // the account exists, with a name
    await page.goto('/login?redirect=/library')
    await askForCode(page, '09125550001')
    await expect(page.getByTestId('code-sent-to')).toContainText('09125550001')
    await enterCode(page, lastCodeFor('09125550001'))
    await expect(page).toHaveURL(/\/library$/)
    await expect(page.getByTestId('name-required')).toHaveCount(0)
  })

  test('registers with a name, reaching the register link with its redirect', async ({ page }) => {
    await page.goto('/register?redirect=/cart')
    await expect(page).toHaveURL(/\/login\?mode=register&redirect=(%2F|\/)cart$/)
    await expect(page.getByRole('heading', { level: 1 })).toHaveText('Create your account')
    await askForCode(page, '09125550002')
    await page.getByTestId('code-input').fill(lastCodeFor('09125550002'))
    await page.getByTestId('name-input').fill('Nima Rezaei')
    await page.getByTestId('verify-code').click()
    await expect(page).toHaveURL(/\/cart$/)
    await page.setViewportSize({ width: 1280, height: 800 })
    await expect(page.getByTestId('account-card')).toContainText('Nima Rezaei')
    await expect(page.getByTestId('name-required')).toHaveCount(0)
  })

  test('a wrong code shows "Invalid or expired code" and keeps the code step', async ({ page }) => {
    await page.goto('/login')
    await askForCode(page, '09125550003')
    const right = lastCodeFor('09125550003')
    await enterCode(page, right === '000000' ? '111111' : '000000')
    await expect(page.getByRole('alert')).toHaveText('Invalid or expired code')
    await expect(page.getByTestId('code-input')).toBeFocused()
    await expect(page).toHaveURL(/\/login$/)
  })

  test('a blocked account shows the service text', async ({ page, request }) => {
    const user = await signIn(request, '09125550004', 'Soon Blocked')
    await block(request, user.user.id)
    await page.goto('/login')
    await askForCode(page, '09125550004')
    await enterCode(page, lastCodeFor('09125550004'))
    await expect(page.getByRole('alert')).toHaveText('Your account has been blocked. Please contact support.')
  })

  test('a first sign-in without a name gets the name dialog, which blanks cannot pass', async ({ page }) => {
    await page.goto('/login')
    await askForCode(page, '09125550005')
    await enterCode(page, lastCodeFor('09125550005'))
    await expect(page).toHaveURL(/\/books$/)
    const dialog = page.getByRole('dialog')
    await expect(dialog).toBeVisible()
    await dialog.getByRole('textbox').fill('   ')
    await expect(dialog.getByRole('button')).toBeDisabled()
    await dialog.getByRole('textbox').fill('Leila')
    await dialog.getByRole('button').click()
    await expect(dialog).toHaveCount(0)
  })
})

test.describe('code sign-in with the service cooldown', () => {
  // This service keeps its normal 60 s wait between two codes for one number.
  let service: Awaited<ReturnType<typeof startService>>
  test.beforeAll(async () => {
    service = await startService(await freePort())
  })
  test.afterAll(async () => service?.stop())

  test('a second request within the cooldown shows the wait notice and the countdown', async ({ page }) => {
    await inEnglish(page)
    await page.route('**/api/auth/otp/request', async (route) => {
      const response = await route.fetch({ url: `${service.origin}/api/auth/otp/request` })
      await route.fulfill({ response })
    })
    await page.goto('/login')
    await askForCode(page, '09125550006')
    // The wait starts at the service's 60 s; a loaded machine may show a few seconds less.
    const resend = page.getByTestId('resend-code')
    await expect(resend).toHaveText(/^Resend in \d+s$/)
    const seconds = Number((await resend.textContent())?.match(/\d+/)?.[0])
    expect(seconds).toBeGreaterThan(40)
    expect(seconds).toBeLessThanOrEqual(60)
    // A fresh screen forgets its timer; the service does not.
    await page.reload()
    await interfaceReady(page)
    await page.getByTestId('phone-input').fill('09125550006')
    await page.getByTestId('send-code').click()
    await expect(page.getByTestId('auth-notice')).toHaveText(
      'A code was already sent. Please wait for the timer before requesting another.',
    )
    await expect(page.getByTestId('send-code')).toHaveText(/^Resend in \d+s$/)
    await expect(page.getByTestId('send-code')).toBeDisabled()
    await expect(page.getByTestId('identifier-form')).toBeVisible()
  })
})
