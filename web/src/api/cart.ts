// Checkout of the basket: books and packages bought in one go from the wallet.
import { apiClient } from './client'
import type { CheckoutAnswer, Id } from './types'

export interface CheckoutItems {
  book_ids: Id[]
  package_ids: Id[]
}

/** Buy the given items; a bare list means books only. */
export async function checkout(items: Id[] | CheckoutItems): Promise<CheckoutAnswer> {
  const body = Array.isArray(items) ? { book_ids: items, package_ids: [] } : items
  return (await apiClient.post('/cart/checkout', body)).data
}
