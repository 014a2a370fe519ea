// Gives a signed-in test user books the way a customer gets them: an
// administrator tops up the user's wallet through the admin API and the user
// checks the books out of the cart. Also sets the user's reading position.
import { expect, type APIRequestContext } from '@playwright/test'
import { E2E_ADMIN_PHONE } from './origin'
import { signIn } from './session'

interface Session {
  access_token: string
  user: Record<string, unknown>
}

const bearer = (session: Session) => ({ Authorization: `Bearer ${session.access_token}` })

/**
 * The user owns `bookIds` afterwards (the wallet is topped up to cover them).
 * `outbox` is that of the service `request` talks to when it is not the run's own.
 */
export async function buyBooks(
  request: APIRequestContext,
  buyer: Session,
  bookIds: number[],
  outbox?: string,
): Promise<void> {
  const admin = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester', outbox)
  const topUp = await request.patch(`/api/admin/users/${String(buyer.user.id)}/balance?balance=100000000`, {
    headers: bearer(admin),
  })
  expect(topUp.status()).toBe(200)
  const checkout = await request.post('/api/cart/checkout', {
    headers: bearer(buyer),
    data: { book_ids: bookIds },
  })
  expect(checkout.status()).toBe(200)
}

export async function saveReadingPosition(
  request: APIRequestContext,
  reader: Session,
  bookId: number,
  page: number,
) {
  const saved = await request.put(`/api/reader/progress/${bookId}`, {
    headers: bearer(reader),
    data: { page_number: page },
  })
  expect(saved.status()).toBe(200)
}
