// How a wallet transaction reads in the history: its description from the
// service's text by type, the type's icon and tile, and the status chip.
//   const text = transactionDescription(tx); const look = transactionLook(tx.type)
import type { WalletTransaction } from '@/api/types'
import { t } from '@/plugins/i18n'
import { formatGrouped } from '@/utils/format'

export type Tint = 'green' | 'brand' | 'amber' | 'red' | 'grey'

const LOOKS: Record<string, { icon: string; tint: Tint }> = {
  charge: { icon: 'mdi:cash-plus', tint: 'green' },
  purchase: { icon: 'mdi:book-outline', tint: 'brand' },
  refund: { icon: 'mdi:cash-refund', tint: 'amber' },
}
const OTHER_LOOK = { icon: 'mdi:swap-horizontal', tint: 'grey' as Tint }

const STATUS: Record<string, { key: string; tint: Tint }> = {
  completed: { key: 'wallet.statusCompleted', tint: 'green' },
  pending: { key: 'wallet.statusPending', tint: 'amber' },
  failed: { key: 'wallet.statusFailed', tint: 'red' },
}

/** Icon and tile colour of a transaction type (any letter case). */
export function transactionLook(type: string | null | undefined): { icon: string; tint: Tint } {
  return LOOKS[String(type ?? '').toLowerCase()] ?? OTHER_LOOK
}

/** Chip text and colour of a status; an unknown status is shown as sent, in grey. */
export function transactionStatus(status: string | null | undefined): { text: string; tint: Tint } {
  const known = STATUS[String(status ?? '')]
  return known ? { text: t(known.key), tint: known.tint } : { text: String(status ?? ''), tint: 'grey' }
}

// A digit, then digits and thousands commas: "2,500,000" in "Wallet charge: 2,500,000 Rials".
const FIRST_NUMBER = /\d[\d,]*/
const PURCHASE_PREFIX = /^(?:purchase|خرید):\s*/i

function chargedAmount(tx: Pick<WalletTransaction, 'description' | 'amount'>): number {
  const found = FIRST_NUMBER.exec(tx.description ?? '')
  return found ? Number(found[0].replace(/,/g, '')) : Math.abs(Number(tx.amount) || 0)
}

/** The history's line for a transaction, in the interface language. */
export function transactionDescription(
  tx: Pick<WalletTransaction, 'type' | 'description' | 'amount'>,
): string {
  const description = tx.description ?? ''
  switch (String(tx.type ?? '').toLowerCase()) {
    case 'charge':
      return t('wallet.txCharge', { amount: formatGrouped(chargedAmount(tx)) })
    case 'purchase': {
      const title = description.replace(PURCHASE_PREFIX, '').trim()
      return t('wallet.txPurchase', { title: title || '—' })
    }
    case 'refund':
      return t('wallet.txRefund', { amount: formatGrouped(Math.abs(Number(tx.amount) || 0)) })
    default:
      return description || tx.type || ''
  }
}
