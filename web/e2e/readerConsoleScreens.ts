// The reader, library, bookmarks, notes and console screens as journeys, each
// step with the way to reach it, and the world they need: a reader who owns a
// book with a bookmark and a note, a book they may only preview, and the administrator.
import { expect, type APIRequestContext, type Page } from '@playwright/test'
import { E2E_ADMIN_PHONE, E2E_ORIGIN } from './origin'
import { buyBooks } from './purchases'
import { idOf, signIn } from './session'

export type Session = Awaited<ReturnType<typeof signIn>>

export interface World {
  reader: Session
  admin: Session
  /** A book the reader owns (with a bookmark and a note) and one they may only preview. */
  owned: number
  previewed: number
}

/** One state of a screen: `reach` gets there from the state before it in its journey. */
export interface Step {
  name: string
  reach: (page: Page, world: World) => Promise<void>
}

/** Screens one person passes through in order, from a fresh page. */
export interface Journey {
  name: string
  as: 'reader' | 'admin'
  steps: Step[]
}

/** The reader waits for the book, the library and a first render by the service: slow on a loaded machine. */
export const SLOW = { timeout: 30_000 }

export async function pageShown(page: Page): Promise<void> {
  const image = page.getByTestId('reader-page').locator('img').first()
  await expect
    .poll(() => image.evaluate((element: HTMLImageElement) => element.complete && element.naturalWidth), SLOW)
    .toBeGreaterThan(0)
  await expect(page.getByTestId('reader-loading')).toHaveCount(0, SLOW)
}

async function contentsTab(page: Page, tab: string): Promise<void> {
  const contents = page.getByTestId('reader-contents')
  if (!(await contents.isVisible())) await page.getByTestId('reader-contents-toggle').first().click()
  await contents.locator(`[data-tab="${tab}"]`).click()
  await expect(contents.locator(`[data-tab="${tab}"]`)).toHaveAttribute('aria-selected', 'true')
}

/** The console's screens load their lists after the heading shows; go on once the requests have settled. */
export async function consoleScreen(page: Page): Promise<void> {
  await expect(page.getByTestId('admin-heading')).toBeVisible(SLOW)
  await page.waitForLoadState('networkidle')
  await expect(page.locator('main .animate-spin')).toHaveCount(0)
}

const visit =
  (path: (world: World) => string, ready: (page: Page) => Promise<void>) =>
  async (page: Page, world: World) => {
    await page.goto(path(world))
    await ready(page)
  }

export const JOURNEYS: Journey[] = [
  {
    name: 'reader',
    as: 'reader',
    steps: [
      { name: 'page', reach: visit((w) => `/reader/${w.owned}`, pageShown) },
      { name: 'pages grid', reach: (page) => contentsTab(page, 'pages') },
      { name: 'bookmarks tab', reach: (page) => contentsTab(page, 'bookmarks') },
      { name: 'highlights tab', reach: (page) => contentsTab(page, 'highlights') },
      {
        name: 'tools panel',
        reach: async (page) => {
          await page.keyboard.press('Escape')
          await expect(page.getByTestId('reader-contents')).toBeHidden()
          await page.getByTestId('reader-tools-toggle').first().click()
          await expect(page.getByTestId('tools-panel')).toBeVisible()
        },
      },
      {
        name: 'note editor',
        reach: async (page) => {
          await page.getByTestId('tools-panel').locator('[data-tool="text"]').click()
          const close = page.getByTestId('tools-close')
          if (await close.isVisible()) await close.click()
          await expect(page.getByTestId('tools-panel')).toBeHidden()
          await page.getByTestId('annotation-overlay').click({ position: { x: 120, y: 140 } })
          await expect(page.getByTestId('note-editor')).toBeVisible()
        },
      },
    ],
  },
  {
    name: 'reader preview',
    as: 'reader',
    steps: [
      {
        name: 'preview',
        reach: visit(
          (w) => `/reader/${w.previewed}`,
          async (page) => {
            await expect(page.getByTestId('reader-preview-banner')).toBeVisible(SLOW)
            await pageShown(page)
          },
        ),
      },
    ],
  },
  {
    name: 'library',
    as: 'reader',
    steps: [
      {
        name: 'library',
        reach: visit(
          () => '/library',
          (page) =>
            expect(page.getByTestId('library-grid').getByTestId('book-card').first()).toBeVisible(SLOW),
        ),
      },
      {
        name: 'bookmarks',
        reach: visit(
          () => '/bookmarks',
          (page) => expect(page.getByTestId('bookmark-row').first()).toBeVisible(SLOW),
        ),
      },
      {
        name: 'notes',
        reach: visit(
          () => '/notes',
          (page) => expect(page.getByTestId('note-entry').first()).toBeVisible(SLOW),
        ),
      },
    ],
  },
  {
    name: 'console books',
    as: 'admin',
    steps: [
      { name: 'books', reach: visit(() => '/admin/books', consoleScreen) },
      {
        name: 'book form',
        reach: async (page) => {
          await page.getByTestId('new-book').click()
          await expect(page.getByTestId('book-form')).toBeVisible()
        },
      },
      {
        name: 'upload overlay',
        reach: async (page) => {
          await page.keyboard.press('Escape')
          await expect(page.getByTestId('book-form')).toBeHidden()
          // The upload never gets an answer, so the overlay stays up.
          await page.route('**/api/admin/books/*/upload-pdf', () => {})
          const chooser = page.waitForEvent('filechooser')
          await page.getByTestId('book-row').first().locator('[data-action="uploadPdf"]').click()
          await (
            await chooser
          ).setFiles({ name: 'atlas.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4') })
          await expect(page.getByTestId('upload-overlay')).toBeVisible()
        },
      },
    ],
  },
  {
    name: 'console lists',
    as: 'admin',
    steps: ['packages', 'categories', 'tags', 'people', 'users', 'purchases', 'sales'].map((section) => ({
      name: section,
      reach: visit(() => `/admin/${section}`, consoleScreen),
    })),
  },
]

/** Signs the reader and the administrator in and gives the reader the book, its bookmark and a note once. */
export async function prepareWorld(
  newContext: (options: { baseURL: string }) => Promise<APIRequestContext>,
): Promise<World> {
  const request = await newContext({ baseURL: E2E_ORIGIN })
  const reader = await signIn(request, '09125550950', 'Accessible Reader')
  const admin = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
  const owned = Number(await idOf(request, 'books', 'Dental Anatomy Atlas'))
  const previewed = Number(await idOf(request, 'books', 'Endodontics in Practice'))
  const headers = { Authorization: `Bearer ${reader.access_token}` }
  // A worker started again after a failure finds the book already bought.
  const library = (await (await request.get('/api/books/my-library', { headers })).json()) as {
    books: { id: string }[]
  }
  if (!library.books.some((book) => Number(book.id) === owned)) {
    await buyBooks(request, reader, [owned])
    const bookmark = await request.post('/api/reader/bookmarks', {
      headers,
      data: { book_id: owned, page_number: 2 },
    })
    expect(bookmark.ok()).toBe(true)
    const note = await request.post('/api/reader/highlights', {
      headers,
      data: {
        book_id: owned,
        page_number: 2,
        text: JSON.stringify({ type: 'text', body: 'Compare with page 5', fontSize: 2.6 }),
        color: '#FCD34D',
        x_percent: 20,
        y_percent: 30,
        w_percent: 30,
        h_percent: 6,
      },
    })
    expect(note.ok()).toBe(true)
  }
  await request.dispose()
  return { reader, admin, owned, previewed }
}
