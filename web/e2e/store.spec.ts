// The store and the basket against the real service and its demo catalog:
// browsing as a guest, the way to sign in, and buying from the wallet.
import { expect as baseExpect, test, type APIRequestContext, type Page } from '@playwright/test'
import { E2E_ADMIN_PHONE } from './origin'
import { signIn, startSignedIn } from './session'

type Session = Awaited<ReturnType<typeof signIn>>

// A loaded machine renders the grid slowly: wait for states, with room to spare.
const expect = baseExpect.configure({ timeout: 20_000 })
test.describe.configure({ timeout: 120_000 })

const card = (page: Page, title: string) => page.getByTestId('book-card').filter({ hasText: title })
const cardTitles = (page: Page) => page.getByTestId('card-link')

/** Sign `phone` in and give the account `balance` Rials through the console's call. */
async function customerWithBalance(request: APIRequestContext, page: Page, phone: string, balance: number) {
  const admin = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
  const customer = await signIn(request, phone, 'Store Tester')
  const set = await request.patch(`/api/admin/users/${customer.user.id}/balance?balance=${balance}`, {
    headers: { Authorization: `Bearer ${admin.access_token}` },
  })
  expect(set.status()).toBe(200)
  await startSignedIn(page, customer)
  return { admin, customer }
}

/** A published book of its own for a test that changes its price. */
async function bookOfOwn(request: APIRequestContext, admin: Session, title: string, price: number) {
  const created = await request.post('/api/admin/books', {
    data: {
      title,
      price,
      preview_pages: 0,
      tag_ids: [],
      credits: {},
      published: true,
      featured: false,
      sale_mode: 'individual',
    },
    headers: { Authorization: `Bearer ${admin.access_token}` },
  })
  expect(created.ok()).toBe(true)
  return String((await created.json()).id)
}

/** Change a book's price the way the console does. */
async function setPrice(request: APIRequestContext, admin: Session, id: string, price: number) {
  const changed = await request.patch(`/api/admin/books/${id}`, {
    data: { price },
    headers: { Authorization: `Bearer ${admin.access_token}` },
  })
  expect(changed.ok()).toBe(true)
}

test.beforeEach(async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  await page.setViewportSize({ width: 1280, height: 900 })
})

test.describe('the store', () => {
  test('a guest browses, searches, filters by group and sorts', async ({ page, request }) => {
    // Other tests may have published more; the grid offers every published book and package.
    const books = (await (await request.get('/api/books', { params: { limit: 100 } })).json()).total as number
    const packages = ((await (await request.get('/api/packages')).json()).packages as unknown[]).length
    await page.goto('/books')
    await expect(cardTitles(page)).toHaveCount(books + packages)
    // Featured items lead the default order; the unpublished draft is not offered.
    await expect(card(page, 'Periodontics (Draft)')).toHaveCount(0)
    const featured = [
      'Dental Anatomy Atlas',
      'Endodontics in Practice',
      'Free Guide to Oral Hygiene',
      'Restorative Essentials',
    ]
    expect((await cardTitles(page).allInnerTexts()).slice(0, 4).sort()).toEqual(featured)
    await expect(card(page, 'Free Guide to Oral Hygiene').getByTestId('card-price')).toHaveText('Free')
    await expect(card(page, 'Restorative Essentials').getByTestId('card-badge')).toHaveText('Package')

    await page.getByRole('searchbox').fill('Biomechanics')
    // Neither is featured: the newer (the package, created after its books) comes first.
    await expect(cardTitles(page)).toHaveText(['Exam Success Bundle', 'Orthodontic Biomechanics'])

    await page.getByRole('searchbox').fill('')
    await page.getByTestId('category-rail').getByRole('button', { name: 'Oral Surgery' }).click()
    await expect(page).toHaveURL(/category_id=/)
    await expect(cardTitles(page)).toHaveText(['Oral Surgery Handbook'])

    await page.getByRole('button', { name: 'All categories' }).click()
    await expect(page).not.toHaveURL(/category_id=/)
    await page.getByRole('button', { name: 'Price ↓' }).click()
    await expect(cardTitles(page).first()).toHaveText('Exam Success Bundle')
    expect((await cardTitles(page).allInnerTexts()).slice(0, 3)).toEqual([
      'Exam Success Bundle',
      'Restorative Essentials',
      'Board Exam Review: Dentistry',
    ])
    await page.getByRole('button', { name: 'Title' }).click()
    await expect(cardTitles(page).first()).toHaveText('Board Exam Review: Dentistry')
  })

  test('adding to the basket sends a guest to sign in', async ({ page }) => {
    await page.goto('/books')
    await card(page, 'Oral Surgery Handbook').getByRole('button', { name: 'Add to basket' }).click()
    await expect(page).toHaveURL(/\/login\?redirect=(%2F|\/)books$/)
  })
})

test.describe('the basket', () => {
  test('a book and a package bought with enough balance are then owned', async ({ page, request }) => {
    await customerWithBalance(request, page, '09125550601', 20_000_000)
    await page.goto('/books')
    await card(page, 'Oral Surgery Handbook').getByRole('button', { name: 'Add to basket' }).click()
    await expect(card(page, 'Oral Surgery Handbook').getByTestId('card-action')).toHaveText('In basket')
    await card(page, 'Exam Success Bundle').getByRole('button', { name: 'Add package to basket' }).click()
    await expect(card(page, 'Exam Success Bundle').getByTestId('card-action')).toHaveText('In basket')
    await expect(page.getByTestId('sidebar').getByTestId('cart-badge')).toHaveText('2')

    await page
      .getByTestId('sidebar')
      .getByRole('link', { name: /Basket/ })
      .click()
    await expect(page.getByTestId('cart-item')).toHaveCount(2)
    await expect(page.getByTestId('cart-total')).toHaveText('11,700,000 Rial')
    await expect(page.getByTestId('cart-balance')).toHaveText('20,000,000 Rial')
    await page.getByTestId('cart-checkout').click()
    await expect(page.getByRole('dialog')).toContainText('Purchase 2 item(s) for 11,700,000 Rials')
    await page.getByTestId('confirm-button').click()
    await expect(page.getByTestId('cart-success')).toHaveText('Purchased 2 item(s)', { timeout: 30_000 })
    await expect(page.getByTestId('cart-empty')).toBeVisible()

    await page.goto('/books')
    for (const title of ['Oral Surgery Handbook', 'Exam Success Bundle', 'Board Exam Review: Dentistry']) {
      await expect(card(page, title).getByTestId('card-owned')).toBeVisible()
    }
    await expect(card(page, 'Oral Surgery Handbook').getByTestId('card-action')).toHaveText('Read')
    await expect(card(page, 'Dental Anatomy Atlas').getByTestId('card-owned')).toHaveCount(0)
  })

  test('checkout with too little balance opens the charge dialog with the amount needed', async ({
    page,
    request,
  }) => {
    await customerWithBalance(request, page, '09125550602', 2_500_000)
    await page.goto('/books')
    await card(page, 'Endodontics in Practice').getByRole('button', { name: 'Add to basket' }).click()
    await expect(card(page, 'Endodontics in Practice').getByTestId('card-action')).toHaveText('In basket')
    await page.goto('/cart')
    await expect(page.getByTestId('cart-balance')).toHaveText('2,500,000 Rial')
    await expect(page.getByTestId('cart-shortfall')).toHaveText('1,300,000 Rial')
    await page.getByTestId('cart-checkout').click()
    const dialog = page.getByRole('dialog')
    await expect(dialog.getByTestId('charge-wallet-modal')).toBeVisible()
    await expect(dialog).toContainText('1,300,000 Rial')
    await expect(page.getByTestId('cart-item')).toHaveCount(1)
  })

  test('a price changed after adding is the price shown, asked about and charged', async ({
    page,
    request,
  }) => {
    const { admin, customer } = await customerWithBalance(request, page, '09125550603', 20_000_000)
    const id = await bookOfOwn(request, admin, `Price Watch ${Date.now()}`, 1_000_000)
    await page.goto(`/books/${id}`)
    await page.getByTestId('book-add-to-basket').click()
    await expect(page.getByTestId('book-in-basket')).toBeVisible()

    // The price goes up after the book was added: the basket shows today's price.
    await setPrice(request, admin, id, 1_500_000)
    await page.goto('/cart')
    await expect(page.getByTestId('cart-total')).toHaveText('1,500,000 Rial')
    await expect(page.getByTestId('cart-changed')).toContainText('The new total is 1,500,000 Rials.')
    await page.getByTestId('cart-checkout').click()
    const dialog = page.getByRole('dialog')
    await expect(dialog).toContainText('Purchase 1 item(s) for 1,500,000 Rials')

    // It goes up again while the question is open: nothing is bought, the question comes back.
    await setPrice(request, admin, id, 1_800_000)
    await dialog.getByTestId('confirm-button').click()
    const askedAgain = page.getByRole('dialog').filter({ hasText: 'The new total is 1,800,000 Rials.' })
    await expect(askedAgain).toContainText('Purchase 1 item(s) for 1,800,000 Rials')
    await expect(page.getByTestId('cart-total')).toHaveText('1,800,000 Rial')
    await askedAgain.getByTestId('confirm-button').click()
    await expect(page.getByTestId('cart-success')).toHaveText('Purchased 1 item(s)', { timeout: 30_000 })

    // What was confirmed is what was charged.
    const wallet = await request.get('/api/wallet/balance', {
      headers: { Authorization: `Bearer ${customer.access_token}` },
    })
    expect((await wallet.json()).balance).toBe(20_000_000 - 1_800_000)
  })
})
