// Marks in the reader against the real service: strokes with the marker and
// the pen, the eraser through the middle of a stroke and a text note all come
// back after reopening the book; a page bookmarked with b shows in the
// contents panel and on the bookmarks screen, which opens the reader there.
import { expect, test, type Page } from '@playwright/test'
import { buyBooks } from './purchases'
import { chooseTool, drag, savedHighlights, shownPageBox } from './readerSteps'
import { idOf, signIn, startSignedIn } from './session'

async function openReader(page: Page, path: string, pageNumber: number) {
  await page.goto(path)
  return shownPageBox(page, pageNumber)
}

// Page renders and first loads take seconds on a busy machine.
test.describe.configure({ timeout: 120_000 })

test.beforeEach(async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  await page.setViewportSize({ width: 1100, height: 800 })
})

test('strokes, an erased middle and a note are there again after reopening the book', async ({
  page,
  request,
}) => {
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  const reader = await signIn(request, '09125550401', 'Note Taker')
  const book = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
  await buyBooks(request, reader, [book])
  await startSignedIn(page, reader)

  const box = await openReader(page, `/reader/${book}?page=3`, 3)
  await page.getByTestId('reader-tools-toggle').click()
  await page.getByTestId('tools-panel').locator('[data-tool="highlighter"]').click()
  await page.getByTestId('tools-panel').getByRole('button', { name: 'Close' }).click()
  await drag(page, box, [15, 20], [70, 20])
  await expect(box.locator('path[data-brush="highlighter"]')).toHaveCount(1)

  await chooseTool(page, 'pen')
  await drag(page, box, [15, 40], [75, 40])
  const ink = box.locator('path[data-brush="ink"]')
  await expect(ink).toHaveCount(1)

  // The eraser goes down through the middle of the pen line: one stroke in two pieces.
  await page.getByTestId('toolbar-eraser').click()
  await drag(page, box, [45, 34], [45, 46])
  await expect(ink).toHaveAttribute('d', /^M [^M]+ M [^M]+$/)

  await chooseTool(page, 'text')
  // A point inside the window: the page box runs below its bottom edge.
  const rect = (await box.boundingBox())!
  await page.mouse.click(rect.x + rect.width * 0.3, rect.y + Math.min(rect.height * 0.6, 560))
  await page.getByTestId('note-editor').getByRole('textbox').fill('Check the apex')
  await page.keyboard.press('Control+Enter')
  await expect(box.getByTestId('annotation-note')).toHaveText('Check the apex')

  await page.getByTestId('toolbar-done').click()
  // Everything is on the service once the flush has run: marker, the cut pen line and the note.
  await expect
    .poll(
      async () =>
        (await savedHighlights(request, reader, book)).map((record) => JSON.parse(record.text).type).sort(),
      {
        timeout: 15_000,
      },
    )
    .toEqual(['pen', 'pen', 'text'])
  const cut = (await savedHighlights(request, reader, book)).find(
    (record) => JSON.parse(record.text).brush === 'pen',
  )!
  expect(JSON.parse(cut.text).segments).toHaveLength(2)

  const reopened = await openReader(page, `/reader/${book}?page=3`, 3)
  await expect(reopened.locator('path[data-brush="highlighter"]')).toHaveCount(1, { timeout: 15_000 })
  await expect(reopened.locator('path[data-brush="ink"]')).toHaveAttribute('d', /^M [^M]+ M [^M]+$/)
  await expect(reopened.getByTestId('annotation-note')).toHaveText('Check the apex')
  expect(errors).toEqual([])
})

test('a page bookmarked with b is found in the contents panel and on the bookmarks screen', async ({
  page,
  request,
}) => {
  const reader = await signIn(request, '09125550402', 'Bookmark Keeper')
  const book = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
  await buyBooks(request, reader, [book])
  await startSignedIn(page, reader)

  await openReader(page, `/reader/${book}?page=5`, 5)
  await page.keyboard.press('b')
  await expect(page.getByTestId('reader-bookmark-toggle')).toHaveAttribute('aria-pressed', 'true', {
    timeout: 15_000,
  })

  await page.getByTestId('reader-contents-toggle').click()
  await page.locator('[data-tab="bookmarks"]').click()
  await expect(page.locator('[data-tab="bookmarks"]')).toContainText('1')
  await expect(page.getByTestId('reader-bookmark-row')).toHaveCount(1)
  await expect(page.getByTestId('reader-bookmark-row')).toContainText('Page 5')

  await page.goto('/bookmarks')
  const row = page.getByTestId('bookmark-row')
  await expect(row).toHaveCount(1, { timeout: 20_000 })
  await expect(row).toContainText('Dental Anatomy Atlas')
  await expect(row).toContainText('Page 5 · Now')
  await row.click()
  await expect(page).toHaveURL(new RegExp(`/reader/${book}\\?page=5$`))
  await expect(page.getByTestId('reader-indicator')).toHaveText(/^Page 5 of \d+$/, { timeout: 20_000 })
})
