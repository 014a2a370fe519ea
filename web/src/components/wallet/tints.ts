// Tile and chip colours of the wallet screen, as full class names so the style
// build sees each of them.
import type { Tint } from '@/utils/walletTransactions'

export const TINT_CLASSES: Record<Tint, string> = {
  green: 'bg-emerald-100 text-emerald-700 dark:bg-emerald-500/15 dark:text-emerald-300',
  brand: 'bg-brand-100 text-brand-700 dark:bg-brand-500/15 dark:text-brand-300',
  amber: 'bg-amber-100 text-amber-700 dark:bg-amber-500/15 dark:text-amber-300',
  red: 'bg-red-100 text-red-700 dark:bg-red-500/15 dark:text-red-300',
  grey: 'bg-slate-100 text-slate-600 dark:bg-slate-700/60 dark:text-slate-300',
}
