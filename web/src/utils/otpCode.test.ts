import { describe, expect, it } from 'vitest'
import { normalizeOtpCode } from './otpCode'

describe('normalizeOtpCode', () => {
  it.each([
    ['۱۲۳۴', '1234'],
    ['٥٦٧٨٩', '56789'],
    ['۰٠0', '000'],
    ['12-34 56', '123456'],
    ['1234567890', '12345678'],
    ['۱۲۳۴۵۶۷۸۹', '12345678'],
    ['code: 4a8b', '48'],
    ['', ''],
    ['١2۳', '123'],
  ])('%j becomes %j', (typed, expected) => {
    expect(normalizeOtpCode(typed)).toBe(expected)
  })
})
