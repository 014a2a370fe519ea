// The one-time code as the service expects it: ASCII digits only, at most 8.
// Persian and Arabic-Indic digits count as the ASCII digit of the same value.

export const OTP_MAX_DIGITS = 8
/** The verify button waits for at least this many digits. */
export const OTP_MIN_DIGITS = 4

const PERSIAN_DIGITS = '۰۱۲۳۴۵۶۷۸۹'
const ARABIC_INDIC_DIGITS = '٠١٢٣٤٥٦٧٨٩'

/** Keep the digits of `text` in ASCII form, dropping everything else, up to 8 of them. */
export function normalizeOtpCode(text: string): string {
  let digits = ''
  for (const char of text) {
    if (digits.length === OTP_MAX_DIGITS) break
    if (char >= '0' && char <= '9') digits += char
    else if (PERSIAN_DIGITS.includes(char)) digits += String(PERSIAN_DIGITS.indexOf(char))
    else if (ARABIC_INDIC_DIGITS.includes(char)) digits += String(ARABIC_INDIC_DIGITS.indexOf(char))
  }
  return digits
}
