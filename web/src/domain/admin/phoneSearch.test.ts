import { describe, expect, it } from 'vitest'
import { phoneSearchText } from './phoneSearch'

describe('searching by phone number', () => {
  it.each([
    ['a number as the console shows it', '09121234567', '9121234567'],
    ['its beginning', '0912', '912'],
    ['with spaces and dashes', ' 0912-123 45 ', '91212345'],
    ['in Persian digits', '۰۹۱۲۳۴۵', '912345'],
    ['in Arabic-Indic digits', '٠٩١٢', '912'],
    ['in the stored form, with a plus', '+98 912 123', '98912123'],
    ['a name', ' Sara ', 'Sara'],
    ['a title with digits in it', 'Board Exam 2024', 'Board Exam 2024'],
    ['only zeros', '000', '000'],
  ])('%s: %j is sent as %j', (_case, typed, sent) => {
    expect(phoneSearchText(typed)).toBe(sent)
  })
})
