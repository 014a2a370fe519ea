// The wallet against the real service: a charge goes through the stand-in's
// payment page (opened in a new tab, as the system browser would be) and the
// user comes back to what they were buying once the success banner has shown.
import { expect, test, type APIRequestContext, type Page } from '@playwright/test'
import { signIn, startSignedIn } from './session'

async function bookId(request: APIRequestContext, title: string): Promise<string> {
  const answer = await request.get('/api/books', { params: { search: title, limit: 5 } })
  const { books } = (await answer.json()) as { books: Array<{ id: string; title: string }> }
  const book = books.find((candidate) => candidate.title === title)
  if (!book) throw new Error(`the demo catalog has no book "${title}"`)
  return String(book.id)
}

async function inEnglish(page: Page) {
  await page.addInitScript(() => {
    if (!localStorage.getItem('locale')) localStorage.setItem('locale', 'en')
  })
}

/** Press Pay on the charge form and settle the payment page that opens with `action`. */
async function payOnGateway(page: Page, action: 'Pay' | 'Cancel'): Promise<Page> {
  const [gateway] = await Promise.all([page.waitForEvent('popup'), page.getByTestId('charge-pay').click()])
  // The payment tab is where the user now works; a tab in the background gets no animation frames.
  await gateway.bringToFront()
  await expect(gateway.getByRole('heading', { name: 'Sandbox payment gateway' })).toBeVisible({
    timeout: 15_000,
  })
  await gateway.getByRole('button', { name: action, exact: true }).click()
  return gateway
}

test.describe('wallet', () => {
  // Sign-in, several screens and a second tab each: on a loaded machine that takes its time.
  test.describe.configure({ timeout: 90_000 })

  test('a preset charge is paid on the payment page and the user goes back', async ({ page, request }) => {
    const id = await bookId(request, 'Oral Surgery Handbook')
    await startSignedIn(page, await signIn(request, '09125550201', 'Wallet Payer'))
    await inEnglish(page)
    await page.goto(`/wallet?amount=2500000&return=/books/${id}`)
    await expect(page).toHaveURL(/\/wallet$/)
    await expect(page.getByTestId('charge-amount')).toHaveValue('2500000')
    await expect(page.getByTestId('wallet-no-transactions')).toBeVisible()

    const gateway = await payOnGateway(page, 'Pay')
    await expect(gateway.getByTestId('payment-banner-success')).toBeVisible({ timeout: 15_000 })
    await expect(gateway.getByTestId('wallet-balance')).toContainText('2,500,000')
    await expect(gateway).toHaveURL(new RegExp(`/books/${id}$`), { timeout: 15_000 })

    await page.reload()
    await expect(page.getByTestId('wallet-balance')).toContainText('2,500,000')
    const row = page.getByTestId('wallet-transaction').first()
    await expect(row).toContainText('Wallet charge: 2,500,000 Rials')
    await expect(row.getByTestId('wallet-transaction-status')).toHaveText('Completed')
  })

  test('a cancelled payment says so and stays on the wallet', async ({ page, request }) => {
    await startSignedIn(page, await signIn(request, '09125550202', 'Wallet Canceller'))
    await inEnglish(page)
    await page.goto('/wallet?return=/cart')
    await expect(page).toHaveURL(/\/wallet$/)
    const gateway = await payOnGateway(page, 'Cancel')
    await expect(gateway.getByTestId('payment-banner-cancelled')).toBeVisible({ timeout: 15_000 })
    await expect(gateway).toHaveURL(/\/wallet$/)
    await expect(gateway.getByTestId('wallet-balance')).toContainText('0')
    await expect(gateway.getByTestId('wallet-transaction-status').first()).toHaveText('cancelled')
  })
})
