import { expect, test } from '@playwright/test'

test.describe('served site', () => {
  test('the entry page loads in Persian, right to left, and the app mounts', async ({ page }) => {
    const errors: string[] = []
    page.on('pageerror', (error) => errors.push(error.message))
    await page.goto('/')
    await expect(page.locator('html')).toHaveAttribute('lang', 'fa')
    await expect(page.locator('html')).toHaveAttribute('dir', 'rtl')
    await expect(page.getByTestId('app-title')).toContainText('کوئیلمر')
    await expect
      .poll(() =>
        page.evaluate(() =>
          Boolean((document.querySelector('#app') as { __vue_app__?: unknown } | null)?.__vue_app__),
        ),
      )
      .toBe(true)
    expect(errors).toEqual([])
  })

  test('client-side routes fall back to the entry page and the API answers', async ({ page, request }) => {
    const response = await page.goto('/some/client/route')
    expect(response?.status()).toBe(200)
    expect(await response?.headerValue('content-type')).toContain('text/html')
    const health = await request.get('/api/health')
    expect(health.status()).toBe(200)
    expect(await health.json()).toMatchObject({ status: 'ok' })
  })
})
