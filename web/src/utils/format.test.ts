import { afterEach, describe, expect, it } from 'vitest'
import { setI18nLocale } from '@/plugins/i18n'
import {
  formatDate,
  formatDateTime,
  formatGrouped,
  formatMoney,
  formatMonthDay,
  formatNumber,
  formatPhone,
  formatRelativeTime,
  localeTag,
} from './format'

afterEach(() => setI18nLocale('fa'))

// Local wall-clock time, so the expectations hold in any time zone.
const NOV_27_0905 = new Date(2026, 10, 27, 9, 5)

describe('phone numbers', () => {
  it.each([
    ['989121234567', '09121234567'],
    ['+98 912 123 4567', '09121234567'],
    ['09121234567', '09121234567'], // already local
    ['98912123456', '98912123456'], // 11 digits beginning 98 stay as stored
    ['447700900123', '447700900123'], // 12 digits of another country
    ['', ''],
  ])('%j shows as %j', (stored, shown) => {
    expect(formatPhone(stored)).toBe(shown)
  })
})

describe('money', () => {
  it.each([
    [1_250_000, 'en', `${(1_250_000).toLocaleString()} Rial`],
    [1_250_000, 'fa', `${(1_250_000).toLocaleString()} ریال`],
    ['2500000', 'en', `${(2_500_000).toLocaleString()} Rial`],
    [null, 'en', '0 Rial'],
    [Number.NaN, 'en', '0 Rial'],
    ['abc', 'fa', '0 ریال'],
  ])('%j in %s reads %j', (amount, locale, expected) => {
    setI18nLocale(locale)
    expect(formatMoney(amount)).toBe(expected)
  })

  it('groups digits with the runtime default and signs credits on request', () => {
    setI18nLocale('en')
    expect(formatGrouped(1_000_000_000)).toBe((1_000_000_000).toLocaleString())
    expect(formatGrouped(1_000_000_000)).not.toBe('1000000000')
    expect(formatMoney(1_000_000, { signed: true })).toBe(`+${(1_000_000).toLocaleString()} Rial`)
    expect(formatMoney(-50_000, { signed: true })).toBe(`${(-50_000).toLocaleString()} Rial`)
    expect(formatMoney(0, { signed: true })).toBe('0 Rial')
  })
})

describe('numbers and dates by language', () => {
  it('picks fa-IR in Persian and en-US or the runtime default otherwise', () => {
    expect(localeTag('fa')).toBe('fa-IR')
    expect(localeTag('en')).toBe('en-US')
    expect(localeTag('de')).toBe('en-US')
    expect(localeTag('en', true)).toBeUndefined()
    expect(localeTag('fa', true)).toBe('fa-IR')
  })

  it.each([
    [1234, 'fa', '۱٬۲۳۴'],
    [12, 'fa', '۱۲'],
    [1234, 'en', '1234'],
    [7, 'de', '7'],
  ])('number %d in %s is %j', (n, locale, expected) => {
    expect(formatNumber(n, locale)).toBe(expected)
  })

  it('formats dates with the Persian calendar in Persian', () => {
    expect(formatDate(NOV_27_0905, { locale: 'fa' })).toBe('۱۴۰۵/۹/۶')
    expect(formatDate(NOV_27_0905, { locale: 'en' })).toBe('11/27/2026')
    expect(formatMonthDay(NOV_27_0905, { locale: 'fa' })).toBe('۶ آذر')
    expect(formatMonthDay(NOV_27_0905, { locale: 'en' })).toBe('Nov 27')
    setI18nLocale('en')
    expect(formatDate(NOV_27_0905.toISOString())).toBe('11/27/2026')
  })

  it('writes date and two-digit time, and the empty text for bad input', () => {
    expect(formatDateTime(NOV_27_0905, { locale: 'en' })).toBe('11/27/2026 09:05')
    expect(formatDateTime(NOV_27_0905, { locale: 'fa', runtimeDefault: true })).toBe('۱۴۰۵/۹/۶ ۰۹:۰۵')
    expect(formatDateTime(NOV_27_0905, { locale: 'en', runtimeDefault: true })).toBe(
      `${NOV_27_0905.toLocaleDateString()} ${NOV_27_0905.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' })}`,
    )
    for (const bad of [null, undefined, '', 'not a date']) {
      expect(formatDateTime(bad, { empty: '—' })).toBe('—')
      expect(formatDate(bad)).toBe('')
    }
  })
})

describe('relative time', () => {
  const now = NOV_27_0905.getTime()
  const ago = (ms: number) => new Date(now - ms).toISOString()

  it.each([
    [30_000, false, 'en', 'Now'],
    [5 * 60_000 + 59_000, false, 'en', '5 minutes ago'],
    [3 * 3_600_000, false, 'en', '3 hours ago'],
    [3 * 3_600_000, false, 'fa', '۳ ساعت پیش'],
    [2 * 3_600_000 + 59 * 60_000, false, 'en', '2 hours ago'],
    [86_400_000, false, 'en', 'Nov 26'],
    [3 * 86_400_000, true, 'en', '3 days ago'],
    [2 * 86_400_000, true, 'en', '2 days ago'],
    [2 * 86_400_000, false, 'en', 'Nov 25'],
    [8 * 86_400_000, true, 'en', 'Nov 19'],
    [8 * 86_400_000, true, 'fa', '۲۸ آبان'],
  ])('%d ms ago (days %s) in %s reads %j', (ms, days, locale, expected) => {
    setI18nLocale(locale)
    expect(formatRelativeTime(ago(ms), { now, days })).toBe(expected)
  })

  it('gives an empty label without a time stamp', () => {
    expect(formatRelativeTime('', { now })).toBe('')
    expect(formatRelativeTime(null, { now })).toBe('')
  })
})
