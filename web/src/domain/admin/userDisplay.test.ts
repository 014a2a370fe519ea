import { afterEach, describe, expect, it } from 'vitest'
import { setI18nLocale } from '@/plugins/i18n'
import {
  avatarInitial,
  displayPhone,
  identityLabel,
  lastOpenedText,
  passwordProblem,
  platformLabel,
  platformName,
  purchaseDateText,
  purchaseTimeText,
} from './userDisplay'

afterEach(() => setI18nLocale('en'))

const person = (name: string | null, phone: string | null, email: string | null) => ({ name, phone, email })

describe('display phone', () => {
  it.each([
    ['989123456789', '09123456789'],
    ['+98 912 345 6789', '09123456789'],
    ['+98-912-345-6789', '09123456789'],
    ['09123456789', '09123456789'],
    ['98912345678', '98912345678'], // 11 digits beginning 98 stay as stored
    ['9891234567890', '9891234567890'],
    ['+1 555 0100', '+1 555 0100'],
    [null, '—'],
    ['', '—'],
  ])('%j shows as %j', (stored, shown) => {
    expect(displayPhone(stored)).toBe(shown)
  })
})

describe('identity label and avatar initial', () => {
  it.each([
    [person('Sara', '989121112233', 'sara@example.com'), '09121112233', 'S'],
    [person('  nima ', null, 'n@example.com'), 'n@example.com', 'N'],
    [person(null, null, 'reza@example.com'), 'reza@example.com', 'R'],
    [person('leila', null, null), 'leila', 'L'],
    [person(null, ' 09121112234 ', null), ' 09121112234 ', '4'],
    [person('   ', null, null), '   ', '?'],
    [person(null, null, null), '—', '?'],
  ])('%j is named %j with initial %j', (user, label, initial) => {
    expect(identityLabel(user)).toBe(label)
    expect(avatarInitial(user)).toBe(initial)
  })
})

describe('platform labels', () => {
  it.each([
    ['android', 'admin.platformAndroid', 'mdi:android'],
    ['windows', 'admin.platformWindows', 'mdi:microsoft-windows'],
    ['macos', 'admin.platformMacos', 'mdi:apple'],
    ['linux', 'admin.platformLinux', 'mdi:linux'],
    ['web', 'admin.platformWeb', 'mdi:web'],
    ['ios', null, 'mdi:help-circle-outline'],
    ['toString', null, 'mdi:help-circle-outline'],
    [null, null, 'mdi:help-circle-outline'],
  ])('%j', (platform, labelKey, icon) => {
    expect(platformLabel(platform)).toEqual({ labelKey, icon })
  })

  it('names the platform in the interface language', () => {
    expect(platformName('macos')).toBe('macOS')
    expect(platformName('web')).toBe('Web')
    expect(platformName('ios')).toBe('—')
    expect(platformName(null)).toBe('—')
  })
})

describe('last-opened and purchase dates', () => {
  // Local wall-clock time, so the expectations hold in any time zone.
  const opened = new Date(2026, 10, 27, 9, 5).toISOString()

  it.each([
    ['en', /^\S+ 09:05$/, /^\S+$/],
    ['fa', /^[۰-۹/]+ ۰۹:۰۵$/, /^[۰-۹/]+$/],
  ])('in %s: date and two-digit time; the purchase date alone', (locale, withTime, dateOnly) => {
    setI18nLocale(locale)
    expect(lastOpenedText(opened)).toMatch(withTime)
    expect(purchaseTimeText(opened)).toMatch(withTime)
    expect(purchaseDateText(opened)).toMatch(dateOnly)
    expect(lastOpenedText(opened).startsWith(purchaseDateText(opened))).toBe(true)
  })

  it.each([null, undefined, '', 'not a date'])('%j: "Never opened" and "—"', (value) => {
    expect(lastOpenedText(value)).toBe('Never opened')
    expect(purchaseDateText(value)).toBe('—')
    expect(purchaseTimeText(value)).toBe('—')
  })
})

describe('password dialog validation', () => {
  it.each([
    ['', '', 'admin.passwordTooShort'],
    ['1234567', '1234567', 'admin.passwordTooShort'],
    ['1234567', 'different', 'admin.passwordTooShort'], // too short wins over a mismatch
    ['12345678', '12345679', 'admin.passwordMismatch'],
    ['12345678', '', 'admin.passwordMismatch'],
    ['12345678', '12345678', null],
    ['a long passphrase', 'a long passphrase', null],
  ])('%j / %j → %j', (password, repeated, problem) => {
    expect(passwordProblem(password, repeated)).toBe(problem)
  })
})
