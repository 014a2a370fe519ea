// The page reader against the real service: owned books open at the saved
// page and page by keys and buttons; a preview stops at its last page; a book
// without a preview asks to be bought.
import { expect, test, type Page } from '@playwright/test'
import { buyBooks, saveReadingPosition } from './purchases'
import { idOf, signIn, startSignedIn } from './session'

async function inEnglish(page: Page) {
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  await page.setViewportSize({ width: 1100, height: 760 })
}

const indicator = (page: Page) => page.getByTestId('reader-indicator')
/** Opening waits for the book, the library and a first render by the service: slow on a loaded machine. */
const OPENING = { timeout: 20_000 }

/** The page box shows page `n` with its image loaded. */
async function expectPageShown(page: Page, n: number) {
  // While a page turns, the leaving page box is still there beside the new one.
  const box = page.locator(`[data-testid="reader-page"][data-page="${n}"]`)
  await expect(box).toHaveCount(1, { timeout: 15_000 })
  await expect
    .poll(
      () => box.locator('img').evaluate((image: HTMLImageElement) => image.complete && image.naturalWidth),
      {
        timeout: 15_000,
      },
    )
    .toBeGreaterThan(0)
  await expect(page.getByTestId('reader-loading')).toHaveCount(0, { timeout: 10_000 })
}

test.describe('page reader', () => {
  // The service renders each page on first request; on a loaded machine that takes a while.
  test.describe.configure({ timeout: 90_000 })

  test('an owned book opens at its saved page and pages by keys and buttons; zoom stops gesture turns but not keys', async ({
    page,
    request,
  }) => {
    const errors: string[] = []
    page.on('pageerror', (error) => errors.push(error.message))
    const reader = await signIn(request, '09125550501', 'Reader Owner')
    const atlas = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
    await buyBooks(request, reader, [atlas])
    await saveReadingPosition(request, reader, atlas, 6)
    await startSignedIn(page, reader)
    await inEnglish(page)

    await page.goto(`/reader/${atlas}`)
    await expect(indicator(page)).toHaveText('Page 6 of 24', OPENING)
    await expectPageShown(page, 6)
    await expect(page.getByTestId('reader-preview-banner')).toHaveCount(0)

    await page.keyboard.press('ArrowDown')
    await expectPageShown(page, 7)
    await page.keyboard.press('ArrowRight')
    await expectPageShown(page, 8)
    await page.getByTestId('reader-prev').click()
    await expectPageShown(page, 7)
    // Going back lands at the end of the previous page.
    const scroller = page.getByTestId('reader-scroller')
    await expect
      .poll(() => scroller.evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight), {
        timeout: 10_000,
      })
      .toBeLessThanOrEqual(3)
    expect(await scroller.evaluate((el) => el.scrollHeight > el.clientHeight + 3)).toBe(true)
    await page.getByTestId('reader-next').click()
    await expectPageShown(page, 8)
    await expect.poll(() => scroller.evaluate((el) => el.scrollTop)).toBeLessThanOrEqual(3)

    await page.getByTestId('reader-zoom-in').click()
    await expect(page.getByTestId('reader-zoom')).toHaveText('125%')
    const box = await scroller.boundingBox()
    await page.mouse.move(box!.x + box!.width / 2, box!.y + box!.height / 2)
    for (let turn = 0; turn < 12; turn++) await page.mouse.wheel(0, 400)
    await page.waitForTimeout(800)
    for (let turn = 0; turn < 12; turn++) await page.mouse.wheel(0, 400)
    await expect(indicator(page)).toHaveText('Page 8 of 24')
    await page.keyboard.press('PageDown')
    await expectPageShown(page, 9)
    await expect(page.getByTestId('reader-zoom')).toHaveText('125%')
    expect(errors).toEqual([])
  })

  test('at zoom 100 the page fits beside the open contents panel without sideways scrolling', async ({
    page,
    request,
  }) => {
    const reader = await signIn(request, '09125551110', 'Panel Reader')
    const atlas = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
    await buyBooks(request, reader, [atlas])
    await startSignedIn(page, reader)
    await inEnglish(page)

    await page.goto(`/reader/${atlas}`)
    await expectPageShown(page, 1)
    await page.getByTestId('reader-contents-toggle').click()
    await expect(page.getByTestId('reader-contents')).toBeVisible()
    // The page narrows to the room left beside the panel, inside the scroller's padding.
    const scroller = page.getByTestId('reader-scroller')
    await expect
      .poll(
        () =>
          scroller.evaluate((el) => {
            const box = el.querySelector('[data-testid="reader-page"]')!.getBoundingClientRect()
            return { overflow: el.scrollWidth - el.clientWidth, fills: box.width > el.clientWidth - 40 }
          }),
        OPENING,
      )
      .toEqual({ overflow: 0, fills: true })
  })

  test('a reader without the book sees the preview banner and cannot pass the last preview page', async ({
    page,
    request,
  }) => {
    const visitor = await signIn(request, '09125550502', 'Preview Reader')
    const atlas = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
    await startSignedIn(page, visitor)
    await inEnglish(page)

    await page.goto(`/reader/${atlas}?page=999`)
    await expect(indicator(page)).toHaveText('Page 5 of 5', OPENING)
    await expectPageShown(page, 5)
    await expect(page.getByTestId('reader-preview-banner')).toContainText('Previewing the first 5 pages')
    await expect(page.getByTestId('reader-next')).toBeDisabled()
    await page.keyboard.press('ArrowDown')
    await page.keyboard.press('Space')
    await page.getByTestId('reader-prev').click()
    await expectPageShown(page, 4)
    await page.keyboard.press('ArrowDown')
    await expectPageShown(page, 5)
    await page.keyboard.press('ArrowDown')
    await expect(indicator(page)).toHaveText('Page 5 of 5')
    await expect(page.getByTestId('reader-error')).toHaveCount(0)
  })

  test('a book without a preview shows the purchase link', async ({ page, request }) => {
    const visitor = await signIn(request, '09125550503', 'No Preview Reader')
    const biomechanics = Number(await idOf(request, 'books', 'Orthodontic Biomechanics'))
    await startSignedIn(page, visitor)
    await inEnglish(page)

    await page.goto(`/reader/${biomechanics}`)
    const error = page.getByTestId('reader-error')
    await expect(error).toContainText('Purchase this book to continue reading.', OPENING)
    await expect(error.getByRole('link', { name: 'Purchase' })).toHaveAttribute(
      'href',
      `/books/${biomechanics}`,
    )
    await expect(page.getByTestId('reader-page')).toHaveCount(0)
  })
})
