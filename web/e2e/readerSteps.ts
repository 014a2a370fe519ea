// What the reader's end-to-end specs do over and over: wait for a page to be
// drawn, drag across it, pick a tool, read back what the service holds.
import { expect, type APIRequestContext, type Locator, type Page } from '@playwright/test'
import type { signIn } from './session'

type Session = Awaited<ReturnType<typeof signIn>>

/** The box of page `n` once its image is loaded. */
export async function shownPageBox(page: Page, n: number): Promise<Locator> {
  const box = page.locator(`[data-testid="reader-page"][data-page="${n}"]`)
  await expect(box).toHaveCount(1, { timeout: 20_000 })
  await expect
    .poll(
      () => box.locator('img').evaluate((image: HTMLImageElement) => image.complete && image.naturalWidth),
      { timeout: 20_000 },
    )
    .toBeGreaterThan(0)
  return box
}

/** Drag across the page box from one page-percent point to another in small steps. */
export async function drag(page: Page, box: Locator, from: [number, number], to: [number, number]) {
  const rect = (await box.boundingBox())!
  const at = ([x, y]: [number, number]) =>
    [rect.x + (rect.width * x) / 100, rect.y + (rect.height * y) / 100] as const
  await page.mouse.move(...at(from))
  await page.mouse.down()
  await page.mouse.move(...at(to), { steps: 16 })
  await page.mouse.up()
}

export async function chooseTool(page: Page, tool: string) {
  await page.getByTestId('annotation-toolbar').getByRole('button', { name: 'Tools' }).click()
  await page.getByTestId('tools-panel').locator(`[data-tool="${tool}"]`).click()
  await page.getByTestId('tools-panel').getByRole('button', { name: 'Close' }).click()
  await expect(page.getByTestId('tools-panel')).toHaveCount(0)
}

/** The annotation records the service holds for the reader and book. */
export async function savedHighlights(request: APIRequestContext, session: Session, bookId: number) {
  const answer = await request.get(`/api/reader/highlights/${bookId}`, {
    headers: { Authorization: `Bearer ${session.access_token}` },
  })
  return (await answer.json()) as { text: string; page_number: number }[]
}
