// Marks made while the service's annotation calls fail are not lost: the
// reader says they are waiting, keeps them when it closes, and sends them when
// the book is opened again, marks and erasures alike.
import { expect, test, type APIRequestContext, type Locator, type Page } from '@playwright/test'
import { buyBooks } from './purchases'
import { chooseTool, drag, savedHighlights, shownPageBox } from './readerSteps'
import { idOf, signIn, startSignedIn } from './session'

type Session = Awaited<ReturnType<typeof signIn>>

const ANNOTATION_CALLS = '**/api/reader/highlights**'

async function savedBrushes(request: APIRequestContext, session: Session, bookId: number) {
  return (await savedHighlights(request, session, bookId)).map(
    (record) => JSON.parse(record.text).brush as string,
  )
}

/** Open the book from the library, in the interface, and wait for page 1 to show. */
async function openFromLibrary(page: Page): Promise<Locator> {
  await page.getByTestId('library-grid').getByTestId('book-card').getByTestId('card-action').click()
  return shownPageBox(page, 1)
}

test.describe.configure({ timeout: 120_000 })

test('marks drawn and erased while the service fails are there, and on the service, after reopening', async ({
  page,
  request,
}) => {
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  const reader = await signIn(request, '09125550701', 'Offline Reader')
  const atlas = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
  await buyBooks(request, reader, [atlas])
  await startSignedIn(page, reader)
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  await page.setViewportSize({ width: 1100, height: 800 })
  await page.goto('/library')

  const box = await openFromLibrary(page)
  await page.getByTestId('reader-tools-toggle').click()
  await page.getByTestId('tools-panel').locator('[data-tool="highlighter"]').click()
  await page.getByTestId('tools-panel').getByRole('button', { name: 'Close' }).click()
  await drag(page, box, [15, 20], [70, 20])
  await expect.poll(() => savedBrushes(request, reader, atlas), { timeout: 15_000 }).toEqual(['highlighter'])

  // From here on every annotation call fails as if the network were gone.
  await page.route(ANNOTATION_CALLS, (route) => route.abort('internetdisconnected'))
  await chooseTool(page, 'pen')
  await drag(page, box, [15, 40], [75, 40])
  await expect(box.locator('path[data-brush="ink"]')).toHaveCount(1)
  const notice = page.getByTestId('unsent-marks-notice')
  await expect(notice).toHaveText(
    'Some of your highlights and notes are not saved yet. They will be sent as soon as possible.',
  )

  // The eraser takes the saved marker line away; its deletion fails too.
  await page.getByTestId('toolbar-eraser').click()
  await drag(page, box, [8, 20], [78, 20])
  await expect(box.locator('path[data-brush="highlighter"]')).toHaveCount(0)
  await page.getByTestId('toolbar-done').click()

  // Closing the reader sends nothing: the service still holds only the marker line.
  await page.getByRole('button', { name: 'Back', exact: true }).click()
  await expect(page).toHaveURL(/\/library$/)
  expect(await savedBrushes(request, reader, atlas)).toEqual(['highlighter'])

  await page.unroute(ANNOTATION_CALLS)
  const reopened = await openFromLibrary(page)
  await expect(reopened.locator('path[data-brush="ink"]')).toHaveCount(1)
  await expect(reopened.locator('path[data-brush="highlighter"]')).toHaveCount(0)
  await expect(notice).toHaveText('Your highlights and notes have been saved.', { timeout: 15_000 })
  await expect.poll(() => savedBrushes(request, reader, atlas), { timeout: 15_000 }).toEqual(['pen'])

  // A fresh start of the interface shows the same from the service alone.
  await page.reload()
  const fresh = page.locator('[data-testid="reader-page"][data-page="1"]')
  await expect(fresh.locator('path[data-brush="ink"]')).toHaveCount(1, { timeout: 20_000 })
  await expect(fresh.locator('path[data-brush="highlighter"]')).toHaveCount(0)
  await expect(page.getByTestId('unsent-marks-notice')).toHaveCount(0)
  expect(errors).toEqual([])
})
