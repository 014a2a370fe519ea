// The profile against the real service: the name, the avatar, this device's
// language and theme, and sign-out.
import { expect, test, type Page } from '@playwright/test'
import { signIn, startSignedIn } from './session'

// A one-pixel PNG.
const PIXEL = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
)

async function openProfile(page: Page) {
  await page.addInitScript(() => {
    if (!localStorage.getItem('locale')) localStorage.setItem('locale', 'en')
  })
  await page.setViewportSize({ width: 1280, height: 800 })
  await page.goto('/profile')
  await expect(page.getByTestId('screen-ProfileView')).toBeVisible()
}

test.describe('profile', () => {
  test('a new name shows in the sidebar at once', async ({ page, request }) => {
    await startSignedIn(page, await signIn(request, '09125550101', 'Old Name'))
    await openProfile(page)
    await expect(page.getByTestId('profile-name-input')).toHaveValue('Old Name')
    await page.getByTestId('profile-name-input').fill('Maryam Karimi')
    await page.getByTestId('save-contact').click()
    await expect(page.getByTestId('save-notice')).toHaveText('Profile saved')
    await expect(page.getByTestId('account-card')).toContainText('Maryam Karimi')
    await expect(page.getByTestId('profile-name')).toHaveText('Maryam Karimi')
    // The number shows as typed at sign-in, not in the stored 98… form.
    await expect(page.getByTestId('profile-phone')).toHaveValue('09125550101')
    await expect(page.getByTestId('profile-identifier')).toHaveText('09125550101')
    await expect(page.getByTestId('account-card')).toContainText('09125550101')
  })

  test('an avatar uploads; a refused one shows its message and keeps the preview', async ({
    page,
    request,
  }) => {
    await startSignedIn(page, await signIn(request, '09125550102', 'Avatar Tester'))
    await openProfile(page)
    const picker = page.getByTestId('avatar-input')
    await picker.setInputFiles({ name: 'me.png', mimeType: 'image/png', buffer: PIXEL })
    await expect(page.getByTestId('avatar-notice')).toHaveText('Avatar updated')
    await page.reload()
    await expect(page.getByTestId('profile-avatar-image')).toHaveAttribute('src', /^(?!blob:)./)

    await picker.setInputFiles({
      name: 'broken.png',
      mimeType: 'image/png',
      buffer: Buffer.from('not a picture'),
    })
    await expect(page.getByTestId('avatar-error')).not.toBeEmpty()
    await expect(page.getByTestId('avatar-error')).not.toContainText('[object Object]')
    await expect(page.getByTestId('profile-avatar-image')).toHaveAttribute('src', /^blob:/)
  })

  test('switches language and theme, then signs out', async ({ page, request }) => {
    await startSignedIn(page, await signIn(request, '09125550103', 'Switcher'))
    await openProfile(page)
    await page.getByTestId('switch-fa').click()
    await expect(page.locator('html')).toHaveAttribute('dir', 'rtl')
    await expect(page.getByTestId('save-contact')).toHaveText('ذخیره اطلاعات')
    expect(await page.evaluate(() => localStorage.getItem('locale'))).toBe('fa')
    await page.getByTestId('switch-en').click()
    await expect(page.locator('html')).toHaveAttribute('dir', 'ltr')

    await page.getByTestId('switch-dark').click()
    await expect(page.locator('html')).toHaveClass(/dark/)
    await expect(page.getByTestId('switch-dark')).toHaveAttribute('aria-pressed', 'true')
    await page.getByTestId('switch-light').click()
    await expect(page.locator('html')).not.toHaveClass(/dark/)

    await page.getByTestId('profile-logout').click()
    const dialog = page.getByRole('dialog', { name: 'Logout?' })
    await expect(dialog).toBeVisible()
    await dialog.getByTestId('confirm-button').click()
    await expect(page).toHaveURL(/\/$/)
    expect(await page.evaluate(() => localStorage.getItem('access_token'))).toBeNull()
  })
})
