// The console's user, taxonomy, package and report screens against the real
// service: an administrator blocks, funds, re-keys and promotes customers and
// sees the effect where those customers look; builds a group, a tag and a
// package with books and a cover and finds it in the store; pages through and
// filters purchases made earlier in the run; reads the sales leaderboard and
// its chart.
import { expect, test, type APIRequestContext, type Page } from '@playwright/test'
import { E2E_ADMIN_PHONE } from './origin'
import { lastCodeFor, signIn, startSignedIn } from './session'

/** Digits unique to this run, so repeated runs against one service never meet. */
const RUN = String(Date.now()).slice(-5)

type Session = Awaited<ReturnType<typeof signIn>>

function bearer(session: Session) {
  return { Authorization: `Bearer ${session.access_token}` }
}

async function openConsole(page: Page, admin: Session, path: string, width = 1280): Promise<void> {
  await startSignedIn(page, admin)
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  await page.setViewportSize({ width, height: 900 })
  await page.goto(path)
  // The first visit compiles and loads the console's code; give a loaded machine time.
  await expect(page.getByTestId('admin-heading')).toBeVisible({ timeout: 30_000 })
}

/** Search the user screen the way an administrator types a number, and wait for that one row. */
async function findUser(page: Page, phone: string) {
  await page.getByRole('searchbox').fill(phone)
  const rows = page.getByTestId('user-row')
  await expect(rows).toHaveCount(1)
  await expect(rows).toContainText(phone)
  return rows.first()
}

async function confirm(page: Page, message: string): Promise<void> {
  // The dialog that asked may still be fading out beside the question.
  const dialog = page.getByRole('dialog').filter({ hasText: message })
  await expect(dialog).toBeVisible()
  await dialog.getByTestId('confirm-button').click()
  // Leaving dialogs fade out on animation frames, which a loaded machine hands out slowly.
  await expect(dialog).toHaveCount(0, { timeout: 15_000 })
}

test.describe('admin console: users', () => {
  test.describe.configure({ timeout: 180_000 })

  test('block, fund, re-key and promote customers, and see each change where it counts', async ({
    page,
    browser,
    request,
  }) => {
    const admin = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
    const blocked = `0912${RUN}01`
    const funded = `0912${RUN}02`
    const promoted = `0912${RUN}03`
    await signIn(request, blocked, 'Blocked Reader')
    const fundedSession = await signIn(request, funded, 'Funded Reader')
    const promotedSession = await signIn(request, promoted, 'Promoted Reader')

    await openConsole(page, admin, '/admin/users')
    await expect(page.getByTestId('user-table')).toBeVisible({ timeout: 15_000 })
    await expect(page.getByTestId('summary-total-users').getByTestId('summary-value')).not.toHaveText('0')

    // Block: the customer is refused at the next sign-in.
    let row = await findUser(page, blocked)
    await row.getByTestId('user-block').click()
    await confirm(page, `Block ${blocked}? They will not be able to sign in.`)
    await expect(row.getByTestId('user-status')).toHaveText('Blocked')
    await expect(row.getByTestId('user-block')).toHaveAttribute('title', 'Unblock')
    await request.post('/api/auth/otp/request', { data: { channel: 'phone', phone: blocked } })
    const refused = await request.post('/api/auth/otp/verify', {
      data: { channel: 'phone', phone: blocked, code: lastCodeFor(blocked) },
    })
    expect(refused.status()).toBe(403)
    expect((await refused.json()).detail).toMatch(/blocked/)

    // Balance: the customer's own wallet shows it.
    row = await findUser(page, funded)
    await row.getByTestId('user-balance').click()
    const balanceDialog = page.getByTestId('balance-dialog')
    await expect(balanceDialog).toContainText(funded)
    await balanceDialog.getByTestId('balance-input').fill('3500000')
    await balanceDialog.getByTestId('balance-save').click()
    await confirm(page, `Set balance for ${funded} to ${(3_500_000).toLocaleString('en-US')} Rials?`)
    await expect(row.getByTestId('user-balance-amount')).toHaveText(
      `${(3_500_000).toLocaleString('en-US')} Rial`,
    )
    const wallet = await browser.newPage()
    await startSignedIn(wallet, fundedSession)
    await wallet.addInitScript(() => localStorage.setItem('locale', 'en'))
    await wallet.goto('/wallet')
    await expect(wallet.getByTestId('wallet-balance'), 'the wallet shows the balance set').toContainText(
      (3_500_000).toLocaleString('en-US'),
      { timeout: 20_000 },
    )
    await wallet.close()
    await page.bringToFront()

    // Password: too short is refused on the spot; a good one lets the customer sign in with it.
    await row.getByTestId('user-password').click()
    const passwordDialog = page.getByTestId('password-dialog')
    await passwordDialog.getByTestId('new-password').fill('short')
    await passwordDialog.getByTestId('repeat-password').fill('short')
    await passwordDialog.getByTestId('password-save').click()
    await expect(passwordDialog.getByTestId('password-error')).toHaveText(
      'Password must be at least 8 characters',
    )
    await passwordDialog.getByTestId('new-password').fill('gum-line-4821')
    await passwordDialog.getByTestId('repeat-password').fill('gum-line-4821')
    await passwordDialog.getByTestId('password-save').click()
    await confirm(page, `Set a new password for ${funded}?`)
    const login = await request.post('/api/auth/login', {
      data: { phone: funded, password: 'gum-line-4821' },
    })
    expect(login.status()).toBe(200)
    expect((await login.json()).user.id).toBe(fundedSession.user.id)

    // Role: the customer becomes an administrator.
    row = await findUser(page, promoted)
    await expect(row.getByTestId('user-role-badge')).toHaveText('User')
    await row.getByRole('button', { name: 'Toggle role' }).click()
    await confirm(page, `Grant admin access to ${promoted}?`)
    await expect(row.getByTestId('user-role-badge')).toHaveText('Admin')
    const record = await request.get(`/api/admin/users/${promotedSession.user.id}`, {
      headers: bearer(admin),
    })
    expect((await record.json()).role).toBe('admin')
  })

  test('the table fits beside the sidebar at 1280 px with its actions in view, balances in the billions too', async ({
    page,
    request,
  }) => {
    const admin = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
    const rich = `0912${RUN}04`
    const customer = await signIn(request, rich, 'A Reader With A Rather Long Name')
    const funded = await request.patch(
      `/api/admin/users/${customer.user.id}/balance?balance=9876543210&expected_balance=0`,
      { headers: bearer(admin) },
    )
    expect(funded.status()).toBe(200)

    await openConsole(page, admin, '/admin/users')
    const row = await findUser(page, rich)
    await expect(row.getByTestId('user-balance-amount')).toContainText('9,876,543,210')
    for (const action of ['user-library', 'user-password', 'user-role', 'user-block'])
      await expect(row.getByTestId(action)).toBeInViewport({ ratio: 1 })
    const overflow = await page
      .getByTestId('user-table')
      .evaluate((table) => table.parentElement!.scrollWidth - table.parentElement!.clientWidth)
    expect(overflow).toBeLessThanOrEqual(0)
  })

  test('a balance changed since the list was loaded is not overwritten', async ({ page, request }) => {
    const admin = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
    const phone = `0912${RUN}05`
    const customer = await signIn(request, phone, 'Twice Funded')
    await openConsole(page, admin, '/admin/users')
    const row = await findUser(page, phone)
    await expect(row.getByTestId('user-balance-amount')).toHaveText('0 Rial')
    // Someone else sets the balance meanwhile.
    const elsewhere = await request.patch(
      `/api/admin/users/${customer.user.id}/balance?balance=2000000&expected_balance=0`,
      { headers: bearer(admin) },
    )
    expect(elsewhere.status()).toBe(200)
    await row.getByTestId('user-balance').click()
    const dialog = page.getByTestId('balance-dialog')
    await dialog.getByTestId('balance-input').fill('5000000')
    await dialog.getByTestId('balance-save').click()
    await confirm(page, `Set balance for ${phone} to ${(5_000_000).toLocaleString('en-US')} Rials?`)
    await expect(page.getByTestId('error-banner')).toContainText('Reload the list and try again.')
    const record = await request.get(`/api/admin/users/${customer.user.id}`, { headers: bearer(admin) })
    expect((await record.json()).balance).toBe(2_000_000)
  })

  test('the narrow list shows cards with the presence dot and opens a library', async ({ page, request }) => {
    const admin = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
    await openConsole(page, admin, '/admin/users', 420)
    await expect(page.getByTestId('user-cards')).toBeVisible()
    const me = await findUser(page, E2E_ADMIN_PHONE)
    // The administrator's own browser sent a heartbeat at start, so the poll lists them online.
    await expect(me.getByTestId('presence-dot')).toHaveAttribute('data-online', 'true', { timeout: 30_000 })
    await me.getByTestId('user-library').click()
    const library = page.getByTestId('library-dialog')
    await expect(library).toContainText('User library')
    await expect(
      library
        .getByTestId('library-entry')
        .first()
        .or(library.getByText('This user has not purchased any books yet')),
    ).toBeVisible()
    await page.keyboard.press('Escape')
    await expect(library).toHaveCount(0, { timeout: 15_000 })
  })
})

/** A small PNG drawn on a canvas in the page. */
async function pngCover(page: Page): Promise<Buffer> {
  const dataUrl = await page.evaluate(() => {
    const canvas = document.createElement('canvas')
    canvas.width = 300
    canvas.height = 420
    const context = canvas.getContext('2d')!
    context.fillStyle = '#1f7a71'
    context.fillRect(0, 0, 300, 420)
    context.fillStyle = '#fff'
    context.fillRect(40, 60, 220, 40)
    return canvas.toDataURL('image/png')
  })
  return Buffer.from(dataUrl.split(',')[1], 'base64')
}

async function createTaxonomyEntry(page: Page, path: string, newLabel: string, name: string): Promise<void> {
  await page.goto(path)
  await page.getByTestId('taxonomy-new').click()
  const form = page.getByTestId('taxonomy-form')
  await expect(form.getByRole('heading', { name: newLabel })).toBeVisible()
  await form.getByTestId('taxonomy-name').fill(`  ${name} `)
  await form.getByTestId('taxonomy-sort-order').fill('')
  await form.getByTestId('taxonomy-save').click()
  await expect(form).toHaveCount(0, { timeout: 15_000 })
  const row = page.getByTestId('taxonomy-row').filter({ hasText: name })
  await expect(row).toHaveCount(1)
  await expect(row.getByRole('cell').nth(1)).toHaveText('0')
}

test.describe('admin console: groups, tags and packages', () => {
  test.describe.configure({ timeout: 180_000 })

  test('create a group, a tag and a package with ordered books and a cover, then find it in the store', async ({
    page,
    browser,
    request,
  }) => {
    const admin = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
    const group = `Prosthodontics ${RUN}`
    const tag = `Implants ${RUN}`
    const title = `Implant Starter Kit ${RUN}`
    await openConsole(page, admin, '/admin/categories')
    await createTaxonomyEntry(page, '/admin/categories', 'New group', group)
    await createTaxonomyEntry(page, '/admin/tags', 'New tag', tag)

    await page.goto('/admin/packages')
    await expect(page.getByTestId('package-table')).toBeVisible()
    await page.getByTestId('package-new').click()
    const form = page.getByTestId('package-form')
    await form.getByTestId('package-title').fill(title)
    await form.getByTestId('package-price').fill('4200000')
    await form.getByTestId('package-published').click()
    await form.getByTestId('package-category').selectOption({ label: group })
    const picker = form.getByTestId('package-book-select')
    await picker.selectOption({ label: 'Oral Surgery Handbook' })
    await picker.selectOption({ label: 'Dental Anatomy Atlas' })
    await expect(form.getByTestId('package-book-chip')).toHaveText([
      'Oral Surgery Handbook',
      'Dental Anatomy Atlas',
    ])
    await expect(picker.locator('option', { hasText: 'Oral Surgery Handbook' })).toHaveCount(0)
    await form
      .getByTestId('package-cover')
      .locator('input[type=file]')
      .setInputFiles({ name: 'kit.png', mimeType: 'image/png', buffer: await pngCover(page) })
    await form.getByTestId('package-save').click()
    await expect(page.getByTestId('success-notice')).toHaveText('Package created')
    // The form closes once the service has stored the cover in its sizes.
    await expect(form).toHaveCount(0, { timeout: 30_000 })
    const row = page.getByTestId('package-row').filter({ hasText: title })
    await expect(row).toContainText('Published')
    await expect(row.getByRole('cell').nth(2)).toHaveText('2')
    await expect(row.locator('img')).toHaveAttribute('src', /.+/)

    // The public package answers with the books in the chosen order, the group and the cover.
    const listed = await request.get('/api/admin/packages', {
      params: { search: title },
      headers: bearer(admin),
    })
    const created = ((await listed.json()).packages as Array<Record<string, unknown>>).find(
      (entry) => entry.title === title,
    )!
    const publicPackage = await (await request.get(`/api/packages/${created.id}`)).json()
    expect((publicPackage.books as Array<{ title: string }>).map((book) => book.title)).toEqual([
      'Oral Surgery Handbook',
      'Dental Anatomy Atlas',
    ])
    expect(publicPackage.cover_image_url).toBeTruthy()

    // A customer finds it in the store.
    const customer = await signIn(request, `0914${RUN}01`, 'Store Visitor')
    const store = await browser.newPage()
    await startSignedIn(store, customer)
    await store.addInitScript(() => localStorage.setItem('locale', 'en'))
    await store.goto('/books')
    await expect(store.getByTestId('store-grid')).toContainText(title, { timeout: 30_000 })
    await store.close()
    await page.bringToFront()
  })
})

/** Sign in `count` customers named after this run, fund them and let each buy a package and three books. */
async function makePurchases(request: APIRequestContext, admin: Session, count: number): Promise<string> {
  const buyerName = `Paging ${RUN}`
  const auth = { headers: bearer(admin) }
  const books: Array<{ id: string; title: string }> = (
    await (await request.get('/api/admin/books', auth)).json()
  ).books
  const packages: Array<{ id: string; title: string }> = (
    await (await request.get('/api/admin/packages', auth)).json()
  ).packages
  const bundle = packages.find((entry) => entry.title === 'Restorative Essentials')!
  const paid = ['Oral Surgery Handbook', 'Orthodontic Biomechanics', 'Board Exam Review: Dentistry'].map(
    (title) => books.find((book) => book.title === title)!,
  )
  for (let n = 0; n < count; n += 1) {
    const customer = await signIn(request, `0913${RUN}${String(n).padStart(2, '0')}`, `${buyerName} ${n}`)
    const funded = await request.patch(`/api/admin/users/${customer.user.id}/balance?balance=50000000`, auth)
    expect(funded.status()).toBe(200)
    const own = { headers: bearer(customer) }
    expect((await request.post(`/api/packages/${bundle.id}/purchase`, own)).status()).toBe(200)
    for (const book of paid)
      expect((await request.post(`/api/books/${book.id}/purchase`, own)).status()).toBe(200)
  }
  return buyerName
}

test.describe('admin console: reports', () => {
  test.describe.configure({ timeout: 180_000 })

  test('page through purchases made earlier in the run, filter them, and read the sales', async ({
    page,
    request,
  }) => {
    const admin = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
    const buyers = await makePurchases(request, admin, 8)
    const report = async (type: string) =>
      (
        await (
          await request.get('/api/admin/purchases', {
            params: { q: buyers, type, limit: 1 },
            headers: bearer(admin),
          })
        ).json()
      ).total as number
    const all = await report('all')
    expect(all).toBeGreaterThan(50)

    await openConsole(page, admin, '/admin/purchases')
    // The unfiltered report may show the same total; wait for the search's own answer.
    const searched = page.waitForResponse(
      (answer) =>
        answer.url().includes('/api/admin/purchases') &&
        new URL(answer.url()).searchParams.get('q') === buyers,
    )
    await page.getByRole('searchbox').fill(buyers)
    await searched
    const range = page.getByTestId('purchase-range')
    await expect(range).toHaveText(`Showing 1–50 of ${all}`)
    await expect(page.getByTestId('purchase-page')).toHaveText('1 / 2')
    await expect(page.getByTestId('purchase-row')).toHaveCount(50)
    await expect(page.getByTestId('purchase-prev')).toBeDisabled()
    await page.getByTestId('purchase-next').click()
    await expect(range).toHaveText(`Showing 51–${all} of ${all}`)
    await expect(page.getByTestId('purchase-next')).toBeDisabled()
    await expect(page.getByTestId('purchase-row')).toHaveCount(all - 50)

    await page.getByRole('button', { name: 'Packages' }).click()
    await expect(range).toHaveText('Showing 1–8 of 8')
    await expect(page.getByTestId('purchase-page')).toHaveText('1 / 1')
    await expect(page.getByTestId('purchase-type')).toHaveText(Array(8).fill('Package'))
    await expect(page.getByTestId('summary-unique-buyers').getByTestId('summary-value')).toHaveText('8')

    await page.getByRole('button', { name: 'Books' }).click()
    await expect(range).toHaveText(`Showing 1–${all - 8} of ${all - 8}`)
    // The package delivered its books for 0: those rows say so.
    await expect(page.getByTestId('purchase-included').first()).toHaveText('Included')

    const paidOnly = await report('paid')
    await page.getByRole('button', { name: 'Paid only' }).click()
    await expect(range).toHaveText(`Showing 1–${paidOnly} of ${paidOnly}`)
    await expect(page.getByTestId('purchase-included')).toHaveCount(0)

    // Sales: the leaderboard follows the service's ranking; the chart needs no second request.
    let salesRequests = 0
    page.on('request', (call) => {
      if (call.url().includes('/api/admin/stats/sales')) salesRequests += 1
    })
    const stats = await (
      await request.get('/api/admin/stats/sales', { params: { limit: 30 }, headers: bearer(admin) })
    ).json()
    const selling = (stats.books as Array<{ title: string; sales_count: number }>).filter(
      (row) => row.sales_count > 0,
    )
    await page.goto('/admin/sales')
    const titles = page.getByTestId('sales-title')
    await expect(titles).toHaveCount(selling.length)
    await expect(titles.first()).toHaveText(selling[0].title)
    await expect(page.getByTestId('sales-rank').first()).toHaveClass(/amber/)
    await page.getByTestId('sales-view').getByRole('button', { name: 'Chart' }).click()
    await expect(page.getByTestId('chart-line')).toHaveCount(Math.min(12, selling.length))
    await expect(page.getByTestId('chart-bar').first()).toHaveAttribute('style', 'width: 100%;')
    await page.getByRole('button', { name: 'By revenue' }).click()
    await expect(page.getByTestId('chart-value').first()).toContainText('Rial')
    await expect(page.getByTestId('chart-bar').first()).toHaveClass(/amber/)
    expect(salesRequests).toBe(1)
  })
})
