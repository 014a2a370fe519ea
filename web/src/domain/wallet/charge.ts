// Wallet charge amounts: the limits the service accepts, the shortfall before a
// purchase with the charge to suggest for it, and the clamps of the charge form.
// Amounts are whole Rials.
//   const need = shortfall(book.price, wallet.balance); const charge = suggestedCharge(need)

/** Smallest charge the service accepts: 1,000,000 Rials (100,000 Tomans). */
export const CHARGE_MIN = 1_000_000
/** Largest charge the service accepts: 1,000,000,000 Rials (100 million Tomans). */
export const CHARGE_MAX = 1_000_000_000
/** What the form's minus and plus buttons move by. */
export const CHARGE_STEP = 1_000_000

function rounded(value: number | null | undefined): number {
  const n = Math.round(Number(value ?? 0))
  return Number.isFinite(n) ? n : 0
}

const clamp = (value: number) => Math.min(CHARGE_MAX, Math.max(CHARGE_MIN, value))

/** What is missing to pay `required` from `balance`; never below 0, missing values count 0. */
export function shortfall(required: number | null | undefined, balance: number | null | undefined): number {
  return Math.max(0, rounded(required) - rounded(balance))
}

/** The charge that covers a shortfall within the limits: at least the minimum charge. */
export function suggestedCharge(missing: number): number {
  return clamp(missing)
}

/** The amount an `amount` query asks for (its first value), clamped; null when it asks for nothing usable. */
export function amountFromQuery(query: unknown): number | null {
  const first = Array.isArray(query) ? query[0] : query
  if (first === undefined || first === null || first === '') return null
  const n = Math.round(Number(first))
  return Number.isFinite(n) && n > 0 ? clamp(n) : null
}

/** The field's value once the user leaves it: the minimum for anything unusable, else rounded and capped. */
export function settledAmount(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(String(value ?? '').trim() || NaN)
  if (!Number.isFinite(n) || n < CHARGE_MIN) return CHARGE_MIN
  return Math.min(CHARGE_MAX, Math.round(n))
}

/** One step down, never below the minimum. */
export function stepDown(amount: number): number {
  return Math.max(CHARGE_MIN, amount - CHARGE_STEP)
}

/** One step up, never above the maximum. */
export function stepUp(amount: number): number {
  return Math.min(CHARGE_MAX, amount + CHARGE_STEP)
}

/** Why an amount cannot be charged: "min", "max", or null when it can. */
export function chargeLimitBroken(amount: number): 'min' | 'max' | null {
  if (!(amount >= CHARGE_MIN)) return 'min'
  if (amount > CHARGE_MAX) return 'max'
  return null
}

/** How a payment ended, as the wallet's banner shows it. */
export type PaymentResult = 'success' | 'cancelled' | 'failed'

/**
 * A charge's status as the service's verification names it, read as a payment
 * result; null while the charge still waits for the payment page ("pending").
 */
export function paymentResultOf(status: unknown): PaymentResult | null {
  if (status === 'pending') return null
  if (status === 'paid') return 'success'
  return status === 'cancelled' ? 'cancelled' : 'failed'
}
