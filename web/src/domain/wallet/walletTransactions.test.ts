import { beforeAll, describe, expect, it } from 'vitest'
import { setI18nLocale } from '@/plugins/i18n'
import { transactionDescription, transactionLook, transactionStatus } from './walletTransactions'

beforeAll(() => setI18nLocale('en'))

// Digit grouping follows the runtime's default locale, as every amount on screen does.
const grouped = (n: number) => n.toLocaleString()

describe('transaction descriptions', () => {
  it.each([
    ['charge', 'Wallet charge: 2,500,000 Rials', 2_500_000, `Wallet charge: ${grouped(2_500_000)} Rials`],
    ['CHARGE', 'Wallet charge: 3000000 Rials', 3_000_000, `Wallet charge: ${grouped(3_000_000)} Rials`],
    ['charge', 'Top-up', 4_000_000, `Wallet charge: ${grouped(4_000_000)} Rials`],
    ['purchase', 'Purchase:  Oral Surgery', -2_000_000, 'Purchase: Oral Surgery'],
    ['purchase', 'purchase:Endodontics', -1, 'Purchase: Endodontics'],
    ['Purchase', 'خرید: جراحی دهان', -1, 'Purchase: جراحی دهان'],
    ['purchase', 'Basket of three', -1, 'Purchase: Basket of three'],
    ['purchase', 'Purchase:   ', -1, 'Purchase: —'],
    ['refund', 'Refund for order 12', 1_200_000, `Refund: ${grouped(1_200_000)} Rials`],
    ['refund', '', -700_000, `Refund: ${grouped(700_000)} Rials`],
    ['adjustment', 'Balance set by an administrator', 5, 'Balance set by an administrator'],
    ['adjustment', '', 5, 'adjustment'],
  ])('%s "%s" (%s) reads "%s"', (type, description, amount, expected) => {
    expect(transactionDescription({ type, description, amount })).toBe(expected)
  })
})

describe('transaction look', () => {
  it.each([
    ['charge', 'mdi:cash-plus', 'green'],
    ['Purchase', 'mdi:book-outline', 'brand'],
    ['refund', 'mdi:cash-refund', 'amber'],
    ['adjustment', 'mdi:swap-horizontal', 'grey'],
  ])('%s has the icon %s on a %s tile', (type, icon, tint) => {
    expect(transactionLook(type)).toEqual({ icon, tint })
  })

  it.each([
    ['completed', 'Completed', 'green'],
    ['pending', 'Pending', 'amber'],
    ['failed', 'Failed', 'red'],
    ['cancelled', 'cancelled', 'grey'],
  ])('the status %s shows the chip %s in %s', (status, text, tint) => {
    expect(transactionStatus(status)).toEqual({ text, tint })
  })
})
