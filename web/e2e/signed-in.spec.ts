// Signed-in journeys through the real service: its code sign-in, its tokens
// and its roles decide what the interface lets the user see.
import { expect, test } from '@playwright/test'
import { E2E_ADMIN_PHONE } from './origin'
import { signIn, startSignedIn } from './session'

test.describe('signed in through the service', () => {
  test('an administrator reaches the admin console', async ({ page, request }) => {
    const errors: string[] = []
    page.on('pageerror', (error) => errors.push(error.message))
    await startSignedIn(page, await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester'))
    await page.setViewportSize({ width: 1280, height: 800 })
    await page.goto('/admin')
    await expect(page).toHaveURL(/\/admin\/books$/)
    await expect(page.getByTestId('admin-sidebar')).toBeVisible()
    await expect(page.getByTestId('admin-heading')).not.toBeEmpty()
    expect(errors).toEqual([])
  })

  test('a customer is kept out of the admin console but stays signed in', async ({ page, request }) => {
    await startSignedIn(page, await signIn(request, '09121234567', 'Customer Tester'))
    await page.setViewportSize({ width: 1280, height: 800 })
    await page.goto('/admin/users')
    await expect(page).not.toHaveURL(/\/admin/)
    await expect(page.getByTestId('admin-sidebar')).toHaveCount(0)
    await expect(page.getByTestId('account-card')).toBeVisible()
    // The session is still there: the dashboard's start-up calls to the service did not sign the user out.
    expect(await page.evaluate(() => localStorage.getItem('access_token'))).not.toBeNull()
  })
})
