// The interface shell in a real browser against the service serving the built
// site: language and direction, the layouts' placement at wide and narrow
// widths, the theme, the sign-in redirect and the native host's first start.
import { expect, test, type Page } from '@playwright/test'
import { interfaceReady } from './session'

const WIDE = { width: 1280, height: 800 }
const NARROW = { width: 420, height: 860 }

async function box(page: Page, testId: string) {
  const found = await page.getByTestId(testId).boundingBox()
  if (!found) throw new Error(`${testId} is not visible`)
  return found
}

test.describe('interface shell', () => {
  test('first load is Persian and right to left, with the sidebar on the right', async ({ page }) => {
    const errors: string[] = []
    page.on('pageerror', (error) => errors.push(error.message))
    await page.setViewportSize(WIDE)
    await page.goto('/books')
    const html = page.locator('html')
    await expect(html).toHaveAttribute('lang', 'fa')
    await expect(html).toHaveAttribute('dir', 'rtl')
    await expect(page.getByTestId('page-title')).toHaveText('فروشگاه')
    await expect(page).toHaveTitle('فروشگاه — کوئیلمر')
    const sidebar = await box(page, 'sidebar')
    expect(sidebar.width).toBe(256)
    expect(sidebar.x + sidebar.width).toBeCloseTo(WIDE.width, 0)
    await expect(page.getByTestId('bottom-nav')).toBeHidden()

    // The start page titles itself; coming back, the store's title returns.
    await page.getByTestId('sidebar').locator('a[href="/"]').last().click()
    await expect(page.getByTestId('screen-LandingView')).toBeVisible()
    await expect(page).toHaveTitle('کوئیلمر')
    await page.goBack()
    await expect(page.getByTestId('page-title')).toBeVisible()
    await expect(page).toHaveTitle('فروشگاه — کوئیلمر')
    expect(errors).toEqual([])
  })

  test('narrow windows get the header and the bottom bar instead of the sidebar', async ({ page }) => {
    await page.setViewportSize(NARROW)
    await page.goto('/books')
    await expect(page.getByTestId('sidebar')).toBeHidden()
    await expect(page.getByTestId('narrow-header')).toBeVisible()
    const bar = await box(page, 'bottom-nav')
    expect(bar.y + bar.height).toBeCloseTo(NARROW.height, 0)
    const labels = page.getByTestId('bottom-nav').getByRole('link')
    await expect(labels).toHaveCount(4)
    await expect(labels.first()).toHaveText('خانه')
    // Right to left: the first item (home) sits at the right edge.
    const first = await labels.first().boundingBox()
    const last = await labels.last().boundingBox()
    expect(first!.x).toBeGreaterThan(last!.x)
  })

  test('switching to English mirrors the layout and is remembered', async ({ page }) => {
    await page.setViewportSize(WIDE)
    await page.goto('/books')
    await interfaceReady(page)
    await page.getByTestId('language-toggle').click()
    const html = page.locator('html')
    await expect(html).toHaveAttribute('lang', 'en')
    await expect(html).toHaveAttribute('dir', 'ltr')
    await expect(page.getByTestId('page-title')).toHaveText('Book Store')
    expect((await box(page, 'sidebar')).x).toBe(0)
    await expect(page.getByTestId('language-toggle')).toHaveAttribute('title', 'Language')

    await page.reload()
    await expect(html).toHaveAttribute('dir', 'ltr')
    await expect(page.getByTestId('page-title')).toHaveText('Book Store')
    expect((await box(page, 'sidebar')).x).toBe(0)
  })

  test('the dark theme switches the colours and survives a reload', async ({ page }) => {
    await page.setViewportSize(WIDE)
    await page.goto('/books')
    await interfaceReady(page)
    const sidebarColour = () =>
      page.getByTestId('sidebar').evaluate((element) => getComputedStyle(element).backgroundColor)
    const light = await sidebarColour()
    await page.getByTestId('theme-toggle').click()
    await expect(page.locator('html')).toHaveClass(/(^|\s)dark(\s|$)/)
    await expect(page.getByTestId('sidebar').getByRole('img', { name: 'کوئیلمر' })).toHaveAttribute(
      'src',
      '/logo-light.png',
    )
    const dark = await sidebarColour()
    expect(dark).not.toBe(light)
    await page.reload()
    await expect(page.locator('html')).toHaveClass(/(^|\s)dark(\s|$)/)
  })

  test('a deep link to the basket while signed out lands on sign-in with the way back', async ({ page }) => {
    await page.goto('/cart?tab=books')
    await expect(page).toHaveURL(/\/login\?redirect=/)
    const redirect = new URL(page.url()).searchParams.get('redirect')
    expect(redirect).toBe('/cart?tab=books')
    await expect(page.getByTestId('screen-LoginView')).toBeVisible()
  })

  test('inside the native host a first start lands on the introduction, a later one on sign-in', async ({
    page,
  }) => {
    await page.addInitScript(() => {
      ;(window as { __QUILLMERE_IPC__?: unknown }).__QUILLMERE_IPC__ = {
        invoke: () => Promise.reject('unsupported in this test'),
      }
    })
    await page.goto('/index.html')
    await expect(page).toHaveURL(/\/intro$/)
    await expect(page.getByTestId('screen-AppIntroView')).toBeVisible()

    await page.evaluate(() => localStorage.setItem('quillmere_app_intro_v1', '1'))
    await page.goto('/')
    await expect(page).toHaveURL(/\/login$/)
    await page.goto('/intro')
    await expect(page).toHaveURL(/\/login$/)
  })

  test('on the web the introduction is unreachable', async ({ page }) => {
    await page.goto('/intro')
    await expect(page).toHaveURL(/\/$/)
    await expect(page.getByTestId('screen-LandingView')).toBeVisible()
  })
})
