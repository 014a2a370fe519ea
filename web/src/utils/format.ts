// Shared formatters for money, numbers, phone numbers and dates.
//
// Money is a whole number of Rials, written with the runtime's default digit
// grouping, a space and the catalogue word for Rial. Numbers and dates that
// follow the interface language use "fa-IR" (Persian digits and calendar) in
// Persian and "en-US" (or the runtime's default, where a screen asks for it)
// otherwise.
import { currentLocale, t } from '@/plugins/i18n'

export type DateInput = string | number | Date | null | undefined

/** Locale tag used by number and date formatting while the interface is Persian. */
export const PERSIAN_TAG = 'fa-IR'

/** Locale tag used in every other language unless a screen asks for the runtime's default. */
export const ENGLISH_TAG = 'en-US'

/**
 * The formatting locale for a language code: "fa-IR" for "fa", otherwise "en-US",
 * or undefined (the runtime's default locale) when `runtimeDefault` is set.
 */
export function localeTag(code: string = currentLocale(), runtimeDefault = false): string | undefined {
  if (code === 'fa') return PERSIAN_TAG
  return runtimeDefault ? undefined : ENGLISH_TAG
}

// Number formats are made when first needed (not at start) and then kept: a grid formats every price.
let groupedFormat: Intl.NumberFormat | null = null
let persianFormat: Intl.NumberFormat | null = null

function toFiniteNumber(value: number | string | null | undefined): number {
  const n = typeof value === 'string' ? Number(value.trim() || 0) : Number(value ?? 0)
  return Number.isFinite(n) ? n : 0
}

/** A number with the runtime's default digit grouping ("1,250,000"); missing or invalid values count as 0. */
export function formatGrouped(value: number | string | null | undefined): string {
  groupedFormat ??= new Intl.NumberFormat()
  return groupedFormat.format(toFiniteNumber(value))
}

export interface MoneyOptions {
  /** Put "+" in front of positive amounts (wallet history). */
  signed?: boolean
}

/**
 * An amount of Rials in its two parts: the grouped (optionally signed) number and
 * the word for Rial. Screens that must keep a sign beside its digits in right-to-left
 * text isolate `number`; everything else uses `formatMoney`.
 */
export function formatMoneyParts(
  amount: number | string | null | undefined,
  options: MoneyOptions = {},
): { number: string; unit: string } {
  const n = toFiniteNumber(amount)
  const sign = options.signed && n > 0 ? '+' : ''
  return { number: `${sign}${formatGrouped(n)}`, unit: t('common.rial') }
}

/** An amount of Rials: grouped digits, a space and `common.rial` ("1,250,000 Rial"). */
export function formatMoney(amount: number | string | null | undefined, options: MoneyOptions = {}): string {
  const { number, unit } = formatMoneyParts(amount, options)
  return `${number} ${unit}`
}

/**
 * A number in the interface language: Persian digits ("fa-IR" number formatting)
 * in Persian, written plainly otherwise.
 */
export function formatNumber(
  value: number | string | null | undefined,
  code: string = currentLocale(),
): string {
  const n = toFiniteNumber(value)
  if (code !== 'fa') return String(n)
  persianFormat ??= new Intl.NumberFormat(PERSIAN_TAG)
  return persianFormat.format(n)
}

/**
 * A stored phone number as its owner writes it at home: 12 digits beginning with
 * 98 (the service's form, with or without "+" and spaces) become 0 and the last
 * 10 digits ("989121234567" → "09121234567"); anything else stays as stored.
 * For display only: what is stored and sent keeps the service's form.
 */
export function formatPhone(phone: string): string {
  const digits = phone.replace(/\D/g, '')
  return digits.length === 12 && digits.startsWith('98') ? `0${digits.slice(2)}` : phone
}

/** Parse a time stamp; null when missing or not a valid date. */
export function toDate(value: DateInput): Date | null {
  if (value === null || value === undefined || value === '') return null
  const date = value instanceof Date ? new Date(value.getTime()) : new Date(value)
  return Number.isNaN(date.getTime()) ? null : date
}

export interface DateOptions {
  /** Language code; the translator's current language by default. */
  locale?: string
  /** Outside Persian use the runtime's default locale instead of "en-US". */
  runtimeDefault?: boolean
  /** Text for a missing or invalid date; "" by default. */
  empty?: string
}

function resolve(options: DateOptions): { tag: string | undefined; empty: string } {
  return {
    tag: localeTag(options.locale ?? currentLocale(), options.runtimeDefault),
    empty: options.empty ?? '',
  }
}

function formatWith(value: DateInput, format: Intl.DateTimeFormatOptions, options: DateOptions): string {
  const { tag, empty } = resolve(options)
  const date = toDate(value)
  if (!date) return empty
  try {
    return new Intl.DateTimeFormat(tag, format).format(date)
  } catch {
    return empty
  }
}

/** A calendar date in the interface language ("11/27/2026", "۱۴۰۵/۹/۶"). */
export function formatDate(
  value: DateInput,
  options: DateOptions = {},
  format: Intl.DateTimeFormatOptions = {},
): string {
  return formatWith(value, format, options)
}

/** Short month name and day number ("Nov 27", "۶ آذر"). */
export function formatMonthDay(value: DateInput, options: DateOptions = {}): string {
  return formatWith(value, { month: 'short', day: 'numeric' }, options)
}

/** Date, a space, and the time as two-digit hours and minutes ("11/27/2026 10:05"). */
export function formatDateTime(value: DateInput, options: DateOptions = {}): string {
  if (!toDate(value)) return resolve(options).empty
  const date = formatWith(value, {}, options)
  const time = formatWith(value, { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }, options)
  return `${date} ${time}`
}

const MINUTE = 60_000
const HOUR = 3_600_000
const DAY = 86_400_000

export interface RelativeTimeOptions {
  /** Language code; the translator's current language by default. */
  locale?: string
  /** The present moment, for tests; `Date.now()` by default. */
  now?: number
  /** Say "{n} days ago" for the last seven days before falling back to the date. */
  days?: boolean
}

/**
 * How long ago a time stamp was: "Now", "{n} minutes ago", "{n} hours ago",
 * optionally "{n} days ago" within a week, otherwise the short month and day.
 * A missing or invalid time stamp gives "".
 */
export function formatRelativeTime(value: DateInput, options: RelativeTimeOptions = {}): string {
  const date = toDate(value)
  if (!date) return ''
  const code = options.locale ?? currentLocale()
  const d = (options.now ?? Date.now()) - date.getTime()
  const n = (unit: number) => formatNumber(Math.floor(d / unit), code)
  if (d < MINUTE) return t('reader.now')
  if (d < HOUR) return t('reader.minutesAgo', { n: n(MINUTE) })
  if (d < DAY) return t('reader.hoursAgo', { n: n(HOUR) })
  if (options.days && d < 7 * DAY) return t('reader.daysAgo', { n: n(DAY) })
  return formatMonthDay(date, { locale: code })
}
