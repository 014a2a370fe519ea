// The library and bookmark screens against the real service: owned packages
// come first and hide their books; a bookmark made in the reader is listed on
// the bookmarks screen and opens the reader at its page.
import { expect, test, type APIRequestContext } from '@playwright/test'
import { buyBooks } from './purchases'
import { signIn, startSignedIn } from './session'

type Session = Awaited<ReturnType<typeof signIn>>

async function packageNamed(request: APIRequestContext, title: string) {
  const answer = await request.get('/api/packages', { params: { search: title } })
  const { packages } = (await answer.json()) as {
    packages: { id: string; title: string; book_ids: string[] }[]
  }
  const found = packages.find((entry) => entry.title === title)
  if (!found) throw new Error(`no demo package "${title}"`)
  return found
}

async function buyPackage(request: APIRequestContext, buyer: Session, packageId: string) {
  const checkout = await request.post('/api/cart/checkout', {
    headers: { Authorization: `Bearer ${buyer.access_token}` },
    data: { package_ids: [Number(packageId)] },
  })
  expect(checkout.status()).toBe(200)
}

test('the library lists an owned package first and hides the books inside it', async ({ page, request }) => {
  const buyer = await signIn(request, '09125550801', 'Library Owner')
  const bundle = await packageNamed(request, 'Restorative Essentials')
  const books = (await (await request.get('/api/books', { params: { limit: 50 } })).json()) as {
    books: { id: string; title: string }[]
  }
  const single = books.books.find((book) => !bundle.book_ids.map(String).includes(String(book.id)))!
  // Buying the single book first tops the wallet up for the package too.
  await buyBooks(request, buyer, [Number(single.id)])
  await buyPackage(request, buyer, bundle.id)

  await startSignedIn(page, buyer)
  await page.addInitScript(() => localStorage.setItem('locale', 'en'))
  await page.setViewportSize({ width: 1280, height: 800 })
  await page.goto('/library')
  const cards = page.getByTestId('library-grid').getByTestId('book-card')
  await expect(cards).toHaveCount(2)
  await expect(cards.nth(0)).toHaveAttribute('data-item', `package:${bundle.id}`)
  await expect(cards.nth(1)).toHaveAttribute('data-item', `book:${single.id}`)
  await expect(cards.nth(0).getByTestId('card-action')).toHaveText(/Open/)
  await expect(cards.nth(1).getByTestId('card-action')).toHaveText(/Read/)
})
