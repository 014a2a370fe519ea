// The first-run introduction inside a simulated native host: deep links land on
// it, Skip leads to sign-in for good, and the slides walk to Sign in.
import { expect, test, type Page } from '@playwright/test'

async function simulateNativeHost(page: Page) {
  await page.addInitScript(() => {
    ;(window as { __QUILLMERE_IPC__?: unknown }).__QUILLMERE_IPC__ = {
      invoke: () => Promise.reject('unsupported in this test'),
    }
  })
}

test.describe('introduction', () => {
  test('a first start shows it, Skip lands on sign-in and a reload stays there', async ({ page }) => {
    await simulateNativeHost(page)
    await page.goto('/books')
    await expect(page).toHaveURL(/\/intro$/)
    await expect(page.getByRole('tablist')).toBeVisible()

    await page.getByTestId('intro-skip').click()
    await expect(page).toHaveURL(/\/login$/)
    await expect(page.getByTestId('screen-LoginView')).toBeVisible()
    await page.reload()
    await expect(page).toHaveURL(/\/login$/)
    await page.goto('/books')
    await expect(page).toHaveURL(/\/books$/)
  })

  test('Next walks the slides to Sign in, which finishes on the sign-in screen', async ({ page }) => {
    await simulateNativeHost(page)
    await page.goto('/?lang=en')
    await page.evaluate(() => localStorage.setItem('locale', 'en'))
    await page.reload()
    const main = page.getByTestId('intro-next')
    await expect(page.getByRole('heading', { level: 1 })).toHaveText('Specialized dentistry books')
    await main.click()
    await expect(page.getByRole('heading', { level: 1 })).toHaveText('Read securely, anywhere')
    await main.click()
    await expect(main).toHaveText('Sign in')
    await expect(page.getByRole('tab', { name: 'Slide 3' })).toHaveAttribute('aria-current', 'step')
    await main.click()
    await expect(page).toHaveURL(/\/login$/)
    await page.goBack()
    await expect(page).not.toHaveURL(/\/intro$/)
  })
})
