// Keys in the reader that browsers would otherwise give to a focused button:
// Space on the focused bookmark star turns the page and leaves the bookmark alone.
import { expect, test } from '@playwright/test'
import { buyBooks } from './purchases'
import { shownPageBox } from './readerSteps'
import { idOf, signIn, startSignedIn } from './session'

test.describe.configure({ timeout: 90_000 })

test('Space on the focused bookmark star turns the page without bookmarking it', async ({
  page,
  request,
}) => {
  const reader = await signIn(request, '09125550801', 'Key Reader')
  const atlas = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
  await buyBooks(request, reader, [atlas])
  await startSignedIn(page, reader)
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  await page.setViewportSize({ width: 1100, height: 800 })

  await page.goto(`/reader/${atlas}?page=5`)
  const indicator = page.getByTestId('reader-indicator')
  await expect(indicator).toHaveText('Page 5 of 24', { timeout: 20_000 })
  await shownPageBox(page, 5)

  const star = page.getByTestId('reader-bookmark-toggle')
  await star.focus()
  await page.keyboard.press('Space')
  await expect(indicator).toHaveText('Page 6 of 24', { timeout: 15_000 })
  await expect(star).toHaveAttribute('aria-pressed', 'false')
  const bookmarks = await request.get(`/api/reader/bookmarks/${atlas}`, {
    headers: { Authorization: `Bearer ${reader.access_token}` },
  })
  expect(await bookmarks.json()).toEqual([])
})
