// The notes screen against the real service: a reader's text note and marker
// stroke in a book show under that book, the book's export downloads them as
// Markdown, the search finds the note by its text, and the note opens the
// reader at its page.
import { readFile } from 'node:fs/promises'
import { expect, test, type APIRequestContext } from '@playwright/test'
import { buyBooks } from './purchases'
import { shownPageBox } from './readerSteps'
import { idOf, signIn, startSignedIn } from './session'

type Session = Awaited<ReturnType<typeof signIn>>

const NOTE = 'Check the *apex* first'

/** Saves a mark the way the reader does: a highlight record whose text holds its JSON. */
async function mark(
  request: APIRequestContext,
  reader: Session,
  bookId: number,
  pageNumber: number,
  payload: Record<string, unknown>,
  box: [number, number, number, number],
) {
  const [x_percent, y_percent, w_percent, h_percent] = box
  const answer = await request.post('/api/reader/highlights', {
    headers: { Authorization: `Bearer ${reader.access_token}` },
    data: {
      book_id: bookId,
      page_number: pageNumber,
      text: JSON.stringify(payload),
      color: '#FCD34D',
      x_percent,
      y_percent,
      w_percent,
      h_percent,
    },
  })
  expect(answer.status()).toBe(201)
}

// The first render of a page by the service takes seconds on a busy machine.
test.describe.configure({ timeout: 120_000 })

test('a note and a marked page are listed under their book, exported, searched and opened', async ({
  page,
  request,
}) => {
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  await page.setViewportSize({ width: 1100, height: 800 })
  const reader = await signIn(request, '09125550404', 'Note Exporter')
  const book = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
  await buyBooks(request, reader, [book])
  await mark(request, reader, book, 3, { type: 'text', body: NOTE, fontSize: 2.6 }, [20, 30, 30, 6])
  await mark(
    request,
    reader,
    book,
    4,
    {
      type: 'pen',
      brush: 'highlighter',
      points: [
        [1, 2],
        [3, 4],
      ],
    },
    [1, 2, 2, 2],
  )
  await startSignedIn(page, reader)

  // The sidebar leads there, beside the bookmarks.
  await page.goto('/library')
  await page.getByTestId('sidebar').getByRole('link', { name: 'My notes' }).click()
  await expect(page).toHaveURL(/\/notes$/)
  const group = page.getByTestId('note-group').filter({ hasText: 'Dental Anatomy Atlas' })
  const entries = group.getByTestId('note-entry')
  await expect(entries).toHaveCount(2, { timeout: 20_000 })
  await expect(entries.filter({ hasText: NOTE })).toContainText('Page 3')
  await expect(entries.filter({ hasText: 'Highlighted page' })).toContainText('Page 4')

  const [download] = await Promise.all([
    page.waitForEvent('download'),
    group.getByRole('button', { name: 'Export the notes of Dental Anatomy Atlas as Markdown' }).click(),
  ])
  expect(download.suggestedFilename()).toBe('Dental Anatomy Atlas.md')
  const markdown = await readFile((await download.path())!, 'utf8')
  expect(markdown).toMatch(/^# Dental Anatomy Atlas\n\n/)
  expect(markdown).toMatch(/\n## Page 3 · [^\n]+\n\nCheck the \\\*apex\\\* first\n/)
  expect(markdown).toMatch(/\n## Page 4 · [^\n]+\n\n_Highlighted page_\n/)

  await page.getByRole('searchbox', { name: 'Search notes...' }).fill('apex')
  await expect(entries).toHaveCount(1)
  await expect(entries).toContainText(NOTE)

  await entries.click()
  await expect(page).toHaveURL(new RegExp(`/reader/${book}\\?page=3$`))
  const box = await shownPageBox(page, 3)
  await expect(box.getByTestId('annotation-note')).toHaveText(NOTE, { timeout: 15_000 })
})
