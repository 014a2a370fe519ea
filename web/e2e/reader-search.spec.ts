// Finding words inside a book and going by its chapters, against the real
// service and its demo PDFs (their body text and one outline entry a chapter):
// Ctrl+F opens the search, Enter steps through the pages found and draws the
// matches over the page, Escape closes it and clears them; the contents
// panel's chapters tab goes to a chapter.
import { expect, test } from '@playwright/test'
import { buyBooks } from './purchases'
import { shownPageBox } from './readerSteps'
import { idOf, signIn, startSignedIn } from './session'

// Page renders and reading the book's text take seconds on a busy machine.
test.describe.configure({ timeout: 120_000 })

test.beforeEach(async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  await page.setViewportSize({ width: 1100, height: 800 })
})

test('finds a word, steps through its pages with their boxes, and goes to a chapter', async ({
  page,
  request,
}) => {
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  const reader = await signIn(request, '09125550611', 'Word Finder')
  const book = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
  await buyBooks(request, reader, [book])
  await startSignedIn(page, reader)
  await page.goto(`/reader/${book}?page=5`)
  await shownPageBox(page, 5)

  await page.keyboard.press('Control+f')
  const search = page.getByRole('search')
  const field = page.getByTestId('reader-search-input')
  await expect(field).toBeFocused()
  await field.fill('aspiration')
  // Every body page but each fourth one carries the paragraph on local anaesthesia.
  const hits = page.getByTestId('reader-search-hit')
  await expect(hits.first()).toHaveAttribute('data-page', '2', { timeout: 30_000 })
  await expect(hits.nth(1)).toHaveAttribute('data-page', '3')
  await expect(page.getByTestId('reader-search-status')).toHaveText(/^\d+ pages$/)
  await expect(hits.first().locator('mark')).toHaveText(/^aspiration$/i)

  await field.press('Enter')
  const second = await shownPageBox(page, 2)
  await expect(second.getByTestId('reader-search-box')).not.toHaveCount(0)
  await field.press('Enter')
  const third = await shownPageBox(page, 3)
  const box = third.getByTestId('reader-search-box').first()
  await expect(box).toBeVisible()
  // The box lies inside the page and moves with the zoom.
  const before = (await box.boundingBox())!
  const pageRect = (await third.boundingBox())!
  expect(before.x).toBeGreaterThanOrEqual(pageRect.x)
  expect(before.y + before.height).toBeLessThanOrEqual(pageRect.y + pageRect.height)
  await page.getByTestId('reader-zoom-in').click()
  await expect.poll(async () => (await box.boundingBox())!.width).toBeGreaterThan(before.width * 1.1)
  await page.getByTestId('reader-zoom-out').click()
  await field.press('Shift+Enter')
  await shownPageBox(page, 2)

  await field.press('Escape')
  await expect(search).toHaveCount(0)
  await expect(page.getByTestId('reader-search-box')).toHaveCount(0)

  await page.getByTestId('reader-contents-toggle').click()
  await page.locator('[data-tab="chapters"]').click()
  const chapter = (title: string) =>
    page.getByTestId('reader-chapter').filter({ has: page.getByText(title, { exact: true }) })
  // Four pages to a chapter after the title page.
  await expect(chapter('Chapter 1')).toHaveAttribute('data-page', '2')
  await expect(chapter('Chapter 1')).toHaveAttribute('aria-current', 'location')
  await chapter('Chapter 3').click()
  await shownPageBox(page, 9)
  await expect(chapter('Chapter 3')).toHaveAttribute('aria-current', 'location')
  await expect(chapter('Chapter 1')).not.toHaveAttribute('aria-current', 'location')
  expect(errors).toEqual([])
})
