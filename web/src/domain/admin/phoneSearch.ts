// Searching by phone number the way the console shows numbers. The service
// stores numbers in one form (989121234567), the console shows them at home
// form (09121234567), and people type either, with spaces or Persian digits. A
// text that is only a number is sent as its digits without leading zeros,
// which is part of the stored form however it was typed; other text goes as typed.
//   getPurchases({ q: phoneSearchText(search) })   // "0912 345" → "912345"

const LOCAL_DIGITS = /[\u06F0-\u06F9\u0660-\u0669]/g

/** Persian and Arabic-Indic digits as ASCII ones. */
function asciiDigits(text: string): string {
  return text.replace(LOCAL_DIGITS, (digit) => String(digit.charCodeAt(0) & 0xf))
}

/** The text to send as a search: a number's digits without leading zeros, anything else trimmed as typed. */
export function phoneSearchText(text: string): string {
  const typed = text.trim()
  const ascii = asciiDigits(typed)
  if (!/^\+?[\d\s\-()]+$/.test(ascii)) return typed
  const digits = ascii.replace(/\D/g, '').replace(/^0+/, '')
  return digits || typed
}
