// The console's book screen against the real service: an administrator creates
// a book with credits, tags, a many-page PDF and a large cover, watches the
// upload, publishes, unpublishes and deletes it, and cancels an upload.
import { expect, test, type APIRequestContext, type Page } from '@playwright/test'
import { E2E_ADMIN_PHONE } from './origin'
import { signIn, startSignedIn } from './session'

const PDF_PAGES = 40

/** A real PDF of `pages` pages, printed by the browser itself. */
async function manyPagePdf(page: Page, pages: number): Promise<Buffer> {
  const sections = Array.from(
    { length: pages },
    (_, index) =>
      `<section style="page-break-after: always"><h1>Chapter ${index + 1}</h1><p>${'Enamel and dentin. '.repeat(200)}</p></section>`,
  ).join('')
  await page.setContent(`<html><body>${sections}</body></html>`)
  return page.pdf({ format: 'A4' })
}

/** A 3000 × 2000 PNG drawn on a canvas, noisy enough to weigh well over 400 KiB. */
async function largeCover(page: Page): Promise<Buffer> {
  const dataUrl = await page.evaluate(() => {
    const canvas = document.createElement('canvas')
    canvas.width = 3000
    canvas.height = 2000
    const context = canvas.getContext('2d')!
    for (let x = 0; x < 3000; x += 25)
      for (let y = 0; y < 2000; y += 25) {
        context.fillStyle = `hsl(${(x * y) % 360} 60% ${30 + ((x + y) % 40)}%)`
        context.fillRect(x, y, 25, 25)
      }
    const noise = context.getImageData(0, 0, 600, 600)
    for (let i = 0; i < noise.data.length; i += 4) noise.data[i] = Math.floor(Math.random() * 256)
    context.putImageData(noise, 0, 0)
    return canvas.toDataURL('image/png')
  })
  return Buffer.from(dataUrl.split(',')[1], 'base64')
}

/** Slow uploads down so that their progress can be watched and cancelled. */
async function throttleUploads(page: Page, bytesPerSecond: number): Promise<void> {
  const session = await page.context().newCDPSession(page)
  await session.send('Network.enable')
  await session.send('Network.emulateNetworkConditions', {
    offline: false,
    latency: 0,
    downloadThroughput: -1,
    uploadThroughput: bytesPerSecond,
  })
}

async function adminBook(request: APIRequestContext, token: string, title: string) {
  const answer = await request.get('/api/admin/books', {
    params: { search: title },
    headers: { Authorization: `Bearer ${token}` },
  })
  const body = await answer.json()
  const books: Array<Record<string, unknown>> = Array.isArray(body) ? body : body.books
  return books.find((book) => book.title === title)
}

/** The console loads its book list after the screen shows: slow on a loaded machine. */
const LIST_LOADED = { timeout: 20_000 }

/** The natural width of the image at `address`, decoded in the page. */
function imageWidth(page: Page, address: string): Promise<number> {
  return page.evaluate(async (source) => {
    const image = new Image()
    image.src = source
    await image.decode()
    return image.naturalWidth
  }, address)
}

/** The console's books screen in English, signed in as `session`, with its list loaded. */
async function openBooksConsole(page: Page, session: Parameters<typeof startSignedIn>[1]) {
  await startSignedIn(page, session)
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  await page.setViewportSize({ width: 1280, height: 900 })
  await page.goto('/admin/books')
  await expect(page.getByTestId('book-table')).toBeVisible(LIST_LOADED)
}

test.describe('admin book screen', () => {
  test.describe.configure({ timeout: 120_000 })

  test('create a book with credits, tags, a PDF and a large cover; publish, unpublish and delete it', async ({
    page,
    request,
  }) => {
    const session = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
    const auth = { Authorization: `Bearer ${session.access_token}` }
    const existingTag = (
      (await (await request.get('/api/admin/tags', { headers: auth })).json()) as Array<{
        id: string
        name: string
      }>
    )[0]
    expect(existingTag).toBeTruthy()
    const pdf = await manyPagePdf(page, PDF_PAGES)
    const cover = await largeCover(page)
    expect(cover.length).toBeGreaterThan(409_600)

    await openBooksConsole(page, session)

    const title = `Atlas of Endodontics ${Date.now()}`
    await page.getByTestId('new-book').click()
    const form = page.getByTestId('book-form')
    await expect(form.getByRole('heading', { name: 'New Book' })).toBeVisible()
    await form.getByTestId('book-title').fill(title)
    await form.getByTestId('book-price').fill('250000')
    await form.getByTestId('book-preview-pages').fill('-3')
    await form.getByTestId('book-description').fill('<p>Root canals</p><script>window.bad = 1</script>')

    const tagInput = form.getByTestId('book-tags').getByRole('combobox')
    await tagInput.fill(existingTag.name.slice(0, 3))
    await expect(form.getByRole('option', { name: existingTag.name })).toBeVisible()
    await form.getByRole('option', { name: existingTag.name }).click()
    const newTag = `Microscopy ${Date.now()}`
    await tagInput.fill(newTag)
    await tagInput.press('Enter')
    const tagChips = form.getByTestId('book-tags').getByRole('listitem')
    await expect(tagChips).toHaveText([existingTag.name, newTag])

    const authors = form.getByTestId('credit-role-authors').getByRole('combobox')
    for (const name of ['Sara Ahmadi', 'sara ahmadi', 'Reza Karimi']) {
      await authors.fill(name)
      await authors.press('Enter')
      await expect(authors).toHaveValue('')
    }
    await expect(form.getByTestId('credit-role-authors').getByRole('listitem')).toHaveText([
      'Sara Ahmadi',
      'Reza Karimi',
    ])

    await form
      .getByTestId('book-pdf')
      .locator('input[type=file]')
      .setInputFiles({ name: 'atlas.pdf', mimeType: 'application/pdf', buffer: pdf })
    await expect(form.getByTestId('book-pages')).toHaveText('Auto from PDF')
    await form
      .getByTestId('book-cover')
      .locator('input[type=file]')
      .setInputFiles({ name: 'atlas-cover.png', mimeType: 'image/png', buffer: cover })
    await expect(form.getByTestId('book-cover')).toContainText('atlas-cover.jpg')

    // Record every phase the overlay goes through, with its title.
    await page.evaluate(() => {
      const seen: string[] = []
      ;(window as unknown as { seenPhases: string[] }).seenPhases = seen
      new MutationObserver(() => {
        const overlay = document.querySelector('[data-testid="upload-overlay"]')
        const entry = overlay
          ? `${overlay.getAttribute('data-phase')} ${overlay.querySelector('h2')?.textContent?.trim()}`
          : 'idle'
        if (seen.at(-1) !== entry) seen.push(entry)
      }).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true })
    })
    await throttleUploads(page, 100_000)
    await form.getByTestId('book-save').click()
    const overlay = page.getByTestId('upload-overlay')
    await expect(overlay).toHaveAttribute('data-phase', 'uploading')
    // While the upload runs the form cannot be closed.
    await page.keyboard.press('Escape')
    await expect(form.getByTestId('book-save')).toBeDisabled()
    await expect(page.getByTestId('success-notice')).toHaveText('Book created successfully', {
      timeout: 60_000,
    })
    await expect(form).toHaveCount(0)
    const phases = await page.evaluate(() => (window as unknown as { seenPhases: string[] }).seenPhases)
    expect(phases).toContain('uploading Uploading atlas.pdf…')
    expect(phases).toContain('processing Processing PDF on server…')
    expect(phases).toContain('uploading Uploading atlas-cover.jpg…')
    expect(phases.at(-1)).toBe('idle')

    const stored = await adminBook(request, session.access_token, title)
    expect(stored).toMatchObject({
      page_count: PDF_PAGES,
      preview_pages: 0,
      price: 250000,
      description: '<p>Root canals</p>',
    })
    expect((stored!.tags as Array<{ name: string }>).map((tag) => tag.name).sort()).toEqual(
      [existingTag.name, newTag].sort(),
    )
    expect(await imageWidth(page, String(stored!.cover_image_url))).toBeLessThanOrEqual(1400)

    const row = page.getByTestId('book-row').filter({ hasText: title })
    await expect(row).toContainText('Sara Ahmadi، Reza Karimi')
    await row.getByRole('button', { name: 'Edit' }).click()
    await expect(form.getByTestId('book-pages')).toHaveText(String(PDF_PAGES))
    await form.getByRole('button', { name: 'Cancel', exact: true }).last().click()

    // Publishing asks first; cancelling leaves the book as it was.
    const publishSwitch = row.getByRole('switch')
    await expect(publishSwitch).toHaveAttribute('aria-checked', 'true')
    await publishSwitch.click()
    await expect(page.getByRole('dialog', { name: 'Unpublish book?' })).toBeVisible()
    await page.getByTestId('cancel-button').click()
    await expect(publishSwitch).toHaveAttribute('aria-checked', 'true')
    await publishSwitch.click()
    await page.getByTestId('confirm-button').click()
    await expect(publishSwitch).toHaveAttribute('aria-checked', 'false')
    expect((await adminBook(request, session.access_token, title))!.published).toBe(false)
    await publishSwitch.click()
    await expect(page.getByRole('dialog', { name: 'Publish book?' })).toBeVisible()
    await page.getByTestId('confirm-button').click()
    await expect(publishSwitch).toHaveAttribute('aria-checked', 'true')

    await row.getByRole('button', { name: 'Delete' }).click()
    await expect(page.getByRole('dialog', { name: 'Delete' })).toContainText(
      `Are you sure you want to delete "${title}"?`,
    )
    await page.getByTestId('confirm-button').click()
    await expect(row).toHaveCount(0)
    expect(await adminBook(request, session.access_token, title)).toBeUndefined()
  })

  test('a cancelled row upload leaves the book as it was and says so', async ({ page, request }) => {
    const session = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
    const pdf = await manyPagePdf(page, PDF_PAGES)
    const title = `Cancel test ${Date.now()}`
    const created = await request.post('/api/admin/books', {
      data: {
        title,
        price: 0,
        preview_pages: 0,
        tag_ids: [],
        credits: {},
        published: false,
        featured: false,
        sale_mode: 'individual',
      },
      headers: { Authorization: `Bearer ${session.access_token}` },
    })
    expect(created.ok()).toBe(true)

    await startSignedIn(page, session)
    await page.addInitScript(() => localStorage.setItem('locale', 'en'))
    await page.setViewportSize({ width: 420, height: 860 })
    await page.goto('/admin/books')
    await expect(page.getByTestId('book-cards')).toBeVisible(LIST_LOADED)
    // Slow enough that the upload is still sending when the click lands on a loaded machine.
    await throttleUploads(page, 3_000)
    const row = page.getByTestId('book-row').filter({ hasText: title })
    const chooser = page.waitForEvent('filechooser')
    await row.getByRole('button', { name: 'Upload PDF' }).click()
    await (await chooser).setFiles({ name: 'slow.pdf', mimeType: 'application/pdf', buffer: pdf })
    const overlay = page.getByTestId('upload-overlay')
    await expect(overlay).toHaveAttribute('data-phase', 'uploading')
    await expect(overlay.getByTestId('upload-percent')).toHaveText(/^([1-9]\d?)%$/, { timeout: 20_000 })
    await overlay.getByTestId('upload-cancel').click()
    await expect(overlay).toHaveCount(0)
    await expect(page.getByTestId('error-banner')).toHaveText(
      'Upload cancelled. The book keeps its previous file.',
    )
    const stored = await adminBook(request, session.access_token, title)
    expect(stored?.pdf_path ?? null).toBeNull()
    await expect(row).toContainText('PDF')
  })

  test('Escape in a suggestion box closes only the suggestions; Save waits for a cover still compressing', async ({
    page,
    request,
  }) => {
    const session = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
    const auth = { Authorization: `Bearer ${session.access_token}` }
    const tags = (await (await request.get('/api/admin/tags', { headers: auth })).json()) as Array<{
      name: string
    }>
    expect(tags.length).toBeGreaterThan(0)
    const cover = await largeCover(page)

    // Compressing is made slow on purpose, so that Save certainly comes while it still runs.
    await page.addInitScript(() => {
      const encode = HTMLCanvasElement.prototype.toBlob
      HTMLCanvasElement.prototype.toBlob = function (
        this: HTMLCanvasElement,
        ...args: Parameters<HTMLCanvasElement['toBlob']>
      ) {
        setTimeout(() => encode.apply(this, args), 2_000)
      }
    })
    await openBooksConsole(page, session)

    const title = `Escape and cover ${Date.now()}`
    await page.getByTestId('new-book').click()
    const form = page.getByTestId('book-form')
    await form.getByTestId('book-title').fill(title)

    const boxes = [
      [form.getByTestId('book-tags'), tags[0].name.slice(0, 2)],
      [form.getByTestId('credit-role-authors'), 'Sa'],
    ] as const
    for (const [box, typed] of boxes) {
      const input = box.getByRole('combobox')
      await input.fill(typed)
      // Suggestions, or the hint that there are none: either way the box is open.
      const suggestions = box.getByRole('option').first().or(box.getByRole('status'))
      await expect(suggestions).toBeVisible()
      await input.press('Escape')
      await expect(suggestions).toBeHidden()
      await expect(form).toBeVisible()
      await expect(form.getByTestId('book-title')).toHaveValue(title)
      await expect(input).toHaveValue(typed)
      await input.fill('')
    }

    await form
      .getByTestId('book-cover')
      .locator('input[type=file]')
      .setInputFiles({ name: 'slow-cover.png', mimeType: 'image/png', buffer: cover })
    await form.getByTestId('book-save').click()
    await expect(page.getByTestId('success-notice')).toHaveText('Book created successfully', {
      timeout: 60_000,
    })
    const stored = await adminBook(request, session.access_token, title)
    expect(stored?.cover_image_url, 'the cover chosen just before Save was uploaded').toBeTruthy()
    expect(await imageWidth(page, String(stored!.cover_image_url))).toBeLessThanOrEqual(1400)
    const deleted = await request.delete(`/api/admin/books/${String(stored!.id)}`, { headers: auth })
    expect(deleted.ok()).toBe(true)
  })

  test('a customer opening the book screen lands on the store', async ({ page, request }) => {
    await startSignedIn(page, await signIn(request, '09125550000', 'Customer'))
    await page.goto('/admin/books')
    await expect(page).toHaveURL(/\/books$/)
  })
})
