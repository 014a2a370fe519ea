// The public pages as visitors and crawlers meet them: every prerendered copy
// is Persian and right to left before any script runs, carries its own
// description and social card, and the front page shows the featured shelf.
import { expect, test } from '@playwright/test'
import { E2E_ORIGIN } from './origin'

const PRERENDERED = ['/', '/books', '/help', '/login', '/register', '/terms']

test.describe('prerendered pages without scripts', () => {
  test.use({ javaScriptEnabled: false })

  for (const path of PRERENDERED) {
    test(`${path} is Persian and right to left`, async ({ page }) => {
      await page.goto(path)
      await expect(page.locator('html')).toHaveAttribute('lang', 'fa')
      await expect(page.locator('html')).toHaveAttribute('dir', 'rtl')
      await expect(page).toHaveTitle(/[\u0600-\u06FF]{3}/)
      // The words a visitor sees are Persian, not catalogue keys or English.
      // (The registration address only forwards to the sign-in page, so it has no body.)
      if (path !== '/register') await expect(page.locator('body')).toContainText(/[\u0600-\u06FF]{3}/)
    })
  }

  test('the public pages describe themselves in Persian, with a social card', async ({ page }) => {
    for (const path of ['/', '/help', '/terms']) {
      await page.goto(path)
      const description = page.locator('meta[name="description"]')
      await expect(description).toHaveAttribute('content', /[\u0600-\u06FF]{3}/)
      await expect(page.locator('meta[property="og:locale"]')).toHaveAttribute('content', 'fa_IR')
      await expect(page.locator('meta[property="og:image"]')).toHaveAttribute(
        'content',
        `${E2E_ORIGIN}/landing/landing-social.jpg`,
      )
    }
    const card = await page.request.get('/landing/landing-social.jpg')
    expect(card.status()).toBe(200)
  })
})

test.describe('front page', () => {
  test('shows featured books that lead to their pages, and switches to English', async ({
    page,
    request,
  }) => {
    const featured = (await (await request.get('/api/books/featured?limit=12')).json()) as {
      id: number
      title: string
    }[]
    expect(featured.length).toBeGreaterThan(0)

    await page.goto('/')
    const tiles = page.getByTestId('featured-book')
    await expect(tiles).toHaveCount(featured.length)
    await expect(tiles.first()).toContainText(featured[0]!.title)

    await page.getByTestId('public-language').click()
    await expect(page.locator('html')).toHaveAttribute('lang', 'en')
    await expect(page.getByRole('heading', { level: 2, name: 'Featured books' })).toBeVisible()
    await expect(page.locator('meta[name="description"]')).toHaveAttribute('content', /^Quillmere is a store/)

    await tiles.first().click()
    await expect(page).toHaveURL(new RegExp(`/books/${featured[0]!.id}$`))
  })

  test('help and terms list their sections, each reachable from the page index', async ({ page }) => {
    await page.addInitScript(() => localStorage.setItem('locale', 'en'))
    await page.goto('/help')
    await expect(page.getByRole('heading', { level: 1 })).toHaveText('Help')
    await expect(page.locator('article section h2')).toHaveCount(8)
    await expect(page.locator('article section li').first()).not.toBeEmpty()
    await page.goto('/terms')
    await expect(page.getByRole('heading', { level: 1 })).toHaveText('Terms & Conditions')
    await expect(page.locator('article section')).toHaveCount(7)
    await page
      .getByRole('link', { name: /Privacy/ })
      .first()
      .click()
    await expect(page).toHaveURL(/#privacy$/)
  })
})
