// Undo and redo of marks in the reader against the real service: a stroke
// taken back leaves the screen and the service, made again it is back on
// both, and a cleared page comes back whole. The keys and the tool bar's
// buttons both do it.
import { expect, test, type APIRequestContext } from '@playwright/test'
import { buyBooks } from './purchases'
import { drag, savedHighlights, shownPageBox } from './readerSteps'
import { idOf, signIn, startSignedIn } from './session'

type Session = Awaited<ReturnType<typeof signIn>>

/** The heights of the saved strokes on the page, in whole percent, low to high. */
async function savedStrokeHeights(request: APIRequestContext, session: Session, bookId: number) {
  return (await savedHighlights(request, session, bookId))
    .filter((record) => record.page_number === 2)
    .map((record) => Math.round((JSON.parse(record.text) as { points: [number, number][] }).points[0][1]))
    .sort((a, b) => a - b)
}

// Page renders and first loads take seconds on a busy machine.
test.describe.configure({ timeout: 120_000 })

test('a stroke undone and redone, and a cleared page undone, on screen and on the service', async ({
  page,
  request,
}) => {
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  const reader = await signIn(request, '09125550403', 'Undo Reader')
  const book = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
  await buyBooks(request, reader, [book])
  await startSignedIn(page, reader)
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  await page.setViewportSize({ width: 1100, height: 800 })

  await page.goto(`/reader/${book}?page=2`)
  const box = await shownPageBox(page, 2)
  await page.getByTestId('reader-tools-toggle').click()
  const panel = page.getByTestId('tools-panel')
  await expect(panel.getByTestId('annotation-undo')).toBeDisabled()
  await panel.locator('[data-tool="pen"]').click()
  await panel.getByRole('button', { name: 'Close' }).click()

  const strokes = box.locator('path[data-brush="ink"]')
  const onService = () => savedStrokeHeights(request, reader, book)
  await drag(page, box, [15, 20], [70, 20])
  await drag(page, box, [15, 40], [70, 40])
  await expect(strokes).toHaveCount(2)
  await expect.poll(onService, { timeout: 15_000 }).toEqual([20, 40])

  // The second stroke is taken back with the key, then made again with the button.
  const toolbar = page.getByTestId('annotation-toolbar')
  await page.keyboard.press('Control+z')
  await expect(strokes).toHaveCount(1)
  await expect.poll(onService, { timeout: 15_000 }).toEqual([20])
  await expect(toolbar.getByTestId('annotation-redo')).toBeEnabled()
  await toolbar.getByTestId('annotation-redo').click()
  await expect(strokes).toHaveCount(2)
  await expect(toolbar.getByTestId('annotation-redo')).toBeDisabled()
  await expect.poll(onService, { timeout: 15_000 }).toEqual([20, 40])

  await toolbar.getByRole('button', { name: 'Tools' }).click()
  await panel.getByTestId('clear-page').click()
  await expect(strokes).toHaveCount(0)
  await expect.poll(onService, { timeout: 15_000 }).toEqual([])

  await toolbar.getByTestId('annotation-undo').click()
  await expect(strokes).toHaveCount(2)
  await expect.poll(onService, { timeout: 15_000 }).toEqual([20, 40])

  // Reopened from the service alone, the page shows both strokes.
  await page.reload()
  await expect((await shownPageBox(page, 2)).locator('path[data-brush="ink"]')).toHaveCount(2, {
    timeout: 15_000,
  })
  expect(errors).toEqual([])
})
