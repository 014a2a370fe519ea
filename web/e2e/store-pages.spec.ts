// The book and package pages against the real service and the demo catalog:
// the package-only case, the free book, buying a package from the basket, and
// charging the wallet from a book whose price is above the balance.
import { expect, test, type APIRequestContext, type Page } from '@playwright/test'
import { idOf, signIn, startSignedIn } from './session'

/** Charge the user's wallet through the sandbox payment page, as a paying browser would. */
async function fundWallet(request: APIRequestContext, accessToken: string, amount: number): Promise<void> {
  const charge = await request.post('/api/wallet/charge', {
    data: { amount },
    headers: { Authorization: `Bearer ${accessToken}` },
  })
  expect(charge.status()).toBe(200)
  const { authority } = (await charge.json()) as { authority: string }
  const paid = await request.post('/api/wallet/mock-pay', {
    form: { authority, action: 'pay' },
    maxRedirects: 0,
  })
  expect(paid.status()).toBe(303)
}

async function startAs(page: Page, request: APIRequestContext, phone: string, name: string) {
  const answer = await signIn(request, phone, name)
  await startSignedIn(page, answer)
  await page.addInitScript(() => {
    if (!localStorage.getItem('locale')) localStorage.setItem('locale', 'en')
  })
  await page.setViewportSize({ width: 1280, height: 900 })
  return answer
}

test.describe('book and package pages', () => {
  // Sign-in, several screens and a second tab each: on a loaded machine that takes its time.
  test.describe.configure({ timeout: 90_000 })

  test('a package-only book shows only Preview and View package', async ({ page, request }) => {
    const bookId = await idOf(request, 'books', 'Clinical Case Companion')
    const packageId = await idOf(request, 'packages', 'Restorative Essentials')
    await startAs(page, request, '09125550701', 'Package Browser')
    await page.goto(`/books/${bookId}`)
    const actions = page.getByTestId('book-actions')
    await expect(actions.getByTestId('book-view-package')).toBeVisible()
    await expect(actions.locator('a, button')).toHaveCount(2)
    await expect(actions.getByTestId('book-preview')).toBeVisible()
    await expect(page.getByTestId('book-price')).toContainText('Purchase only through a package')
    // One level-one heading per page, the record's own title (the page title above it is plain text).
    await expect(page.getByRole('heading', { level: 1 })).toHaveText('Clinical Case Companion')
    await actions.getByTestId('book-view-package').click()
    await expect(page).toHaveURL(new RegExp(`/packages/${packageId}$`))
    await expect(page.getByTestId('package-title')).toHaveText('Restorative Essentials')
    await expect(page.getByRole('heading', { level: 1 })).toHaveText('Restorative Essentials')
    await expect(page.getByTestId('package-book')).toHaveCount(3)
  })

  test("a package-only book's tile on a person page offers no basket button", async ({ page, request }) => {
    const bookId = await idOf(request, 'books', 'Clinical Case Companion')
    const book = (await (await request.get(`/api/books/${bookId}`)).json()) as {
      credits: Record<string, Array<{ id: string }>>
    }
    const personId = Object.values(book.credits).flat()[0].id
    await startAs(page, request, '09125550703', 'Person Browser')
    await page.goto(`/people/${personId}`)
    const tile = page.getByTestId('book-card').filter({ hasText: 'Clinical Case Companion' })
    await expect(tile.getByTestId('card-action')).toHaveText('Sold in packages')
    await expect(tile.getByRole('button')).toHaveCount(0)
    await tile.getByTestId('card-action').click()
    await expect(page).toHaveURL(new RegExp(`/books/${bookId}$`))
    await expect(page.getByTestId('book-view-package')).toBeVisible()
  })

  test('a free book asks with the free message and then opens to read', async ({ page, request }) => {
    const bookId = await idOf(request, 'books', 'Free Guide to Oral Hygiene')
    await startAs(page, request, '09125550702', 'Free Reader')
    await page.goto(`/books/${bookId}`)
    await page.getByTestId('book-buy-now').click()
    const dialog = page.getByRole('dialog', { name: 'Confirm Purchase' })
    await expect(dialog).toContainText('Get "Free Guide to Oral Hygiene" for free?')
    await dialog.getByTestId('confirm-button').click()
    await expect(page.getByTestId('book-read-now')).toBeVisible({ timeout: 15_000 })
  })

  test('buying a package takes it out of the basket', async ({ page, request }) => {
    const packageId = await idOf(request, 'packages', 'Exam Success Bundle')
    const answer = await startAs(page, request, '09125550703', 'Bundle Buyer')
    await fundWallet(request, answer.access_token, 8_000_000)
    await page.goto(`/packages/${packageId}`)
    await page.getByTestId('package-add-to-basket').click()
    await expect(page.getByTestId('package-in-basket')).toBeVisible()
    await page.getByTestId('package-buy').click()
    const dialog = page.getByRole('dialog', { name: 'Confirm package purchase' })
    await dialog.getByTestId('confirm-button').click()
    await expect(page.getByTestId('package-message')).toHaveText('Package purchased', { timeout: 15_000 })
    await expect(page.getByTestId('package-owned')).toBeVisible()
    await expect(page.getByTestId('package-book').first()).toContainText('Owned')
    await expect(page.getByTestId('package-in-basket')).toHaveCount(0)
    const userId = String(answer.user.id)
    const basket = await page.evaluate((key) => localStorage.getItem(key), `quillmere_cart_${userId}`)
    expect(JSON.parse(basket ?? '[]')).toEqual([])
  })

  test('too little balance opens the charge dialog; the charge brings the user back to the book', async ({
    page,
    request,
  }) => {
    const bookId = await idOf(request, 'books', 'Oral Surgery Handbook')
    await startAs(page, request, '09125550704', 'Short Balance')
    await page.goto(`/books/${bookId}`)
    await page.getByTestId('book-buy-now').click()
    const dialog = page.getByRole('dialog', { name: 'Insufficient Balance' })
    await expect(dialog.getByTestId('charge-shortfall')).toHaveText('4,200,000 Rial')
    await dialog.getByTestId('charge-wallet-button').click()
    await expect(page).toHaveURL(/\/wallet$/)
    await expect(page.getByTestId('charge-amount')).toHaveValue('4200000')

    const [gateway] = await Promise.all([page.waitForEvent('popup'), page.getByTestId('charge-pay').click()])
    // The payment tab is where the user now works; a tab in the background gets no animation frames.
    await gateway.bringToFront()
    await gateway.getByRole('button', { name: 'Pay', exact: true }).click()
    await expect(gateway.getByTestId('payment-banner-success')).toBeVisible({ timeout: 15_000 })
    await expect(gateway).toHaveURL(new RegExp(`/books/${bookId}$`), { timeout: 15_000 })
    await gateway.getByTestId('book-buy-now').click()
    await expect(gateway.getByRole('dialog', { name: 'Confirm Purchase' })).toContainText('4,200,000')
  })
})
