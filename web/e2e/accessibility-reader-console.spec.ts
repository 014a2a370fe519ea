// Accessibility of the reader, the library, the bookmarks and the console:
// every screen and open panel passes axe's WCAG A/AA rules in both languages
// and both themes, and the controls that matter work from the keyboard with a
// visible focus, dialogs keeping the focus and giving it back.
import { expect, test, type Page } from '@playwright/test'
import {
  LOOKS,
  expectFocusTrapped,
  expectNoSeriousViolations,
  expectVisibleFocus,
  tabTo,
  useLook,
} from './accessibility'
import { JOURNEYS, SLOW, consoleScreen, pageShown, prepareWorld, type World } from './readerConsoleScreens'
import { startSignedIn } from './session'

let world: World

test.beforeAll(async ({ playwright }) => {
  world = await prepareWorld((options) => playwright.request.newContext(options))
})

test.describe('no serious accessibility violations', () => {
  test.describe.configure({ timeout: 180_000 })
  for (const journey of JOURNEYS)
    for (const look of LOOKS)
      test(`${journey.name} in ${look.locale} ${look.theme}`, async ({ page }) => {
        await page.setViewportSize({ width: 1280, height: 860 })
        await startSignedIn(page, world[journey.as])
        await useLook(page, look)
        for (const step of journey.steps) {
          await step.reach(page, world)
          await expectNoSeriousViolations(
            page,
            `${journey.name}: ${step.name} (${look.locale}, ${look.theme})`,
          )
        }
      })
})

test.describe('keyboard', () => {
  test.describe.configure({ timeout: 90_000 })

  async function openAs(page: Page, who: World['reader'], path: string) {
    await page.setViewportSize({ width: 1280, height: 860 })
    await startSignedIn(page, who)
    await useLook(page, LOOKS[0])
    await page.goto(path)
  }

  const shownPage = (page: Page) =>
    page.getByTestId('reader-page').last().getAttribute('data-page').then(Number)

  test('the reader turns pages by keys and buttons, and its tools panel keeps the focus', async ({
    page,
  }) => {
    await openAs(page, world.reader, `/reader/${world.owned}`)
    await pageShown(page)
    const first = await shownPage(page)
    await page.keyboard.press('PageDown')
    await expect.poll(() => shownPage(page), SLOW).toBe(first + 1)

    const next = page.getByTestId('reader-next')
    await tabTo(page, next)
    await expectVisibleFocus(next)
    await page.keyboard.press('Enter')
    await expect.poll(() => shownPage(page), SLOW).toBe(first + 2)

    const toggle = page.getByTestId('reader-tools-toggle')
    await tabTo(page, toggle)
    await expectVisibleFocus(toggle)
    await page.keyboard.press('Enter')
    const panel = page.getByTestId('tools-panel')
    const pen = panel.locator('[data-tool="pen"]')
    await tabTo(page, pen)
    await expectVisibleFocus(pen)
    await page.keyboard.press('Space')
    await expect(pen).toHaveAttribute('aria-pressed', 'true')
    await expectFocusTrapped(page, panel, () => page.keyboard.press('Escape'), toggle)
  })

  test('the library opens a book from the keyboard', async ({ page }) => {
    await openAs(page, world.reader, '/library')
    const read = page.getByTestId('library-grid').getByTestId('card-action').first()
    await expect(read).toBeVisible(SLOW)
    await tabTo(page, read)
    await expectVisibleFocus(read)
    await page.keyboard.press('Enter')
    await expect(page).toHaveURL(/\/reader\/\d+/)
  })

  test('the console book form is reached, filled and left by keyboard, and gives the focus back', async ({
    page,
  }) => {
    await openAs(page, world.admin, '/admin/books')
    await consoleScreen(page)
    const create = page.getByTestId('new-book')
    await tabTo(page, create)
    await expectVisibleFocus(create)
    await page.keyboard.press('Enter')
    const form = page.getByTestId('book-form')
    await expect(form).toBeVisible()
    const title = form.locator('input').first()
    await tabTo(page, title)
    await expectVisibleFocus(title)
    await page.keyboard.type('Keyboard draft')
    await expect(title).toHaveValue('Keyboard draft')
    await expectFocusTrapped(page, form.getByRole('dialog'), () => page.keyboard.press('Escape'), create)
  })
})
