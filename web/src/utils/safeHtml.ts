// Book and package descriptions are plain text or simple HTML written by staff.
// `formatDescription` makes either safe to show as HTML; `sanitiseOnly` cleans
// a description before the console saves it.
//   <div v-html="formatDescription(book.description)" />
import DOMPurify, { type DOMPurify as Purifier } from 'dompurify'

const TAG = /<\/?[a-z][^>]*>/i

const SANITISER_CONFIG = {
  ALLOWED_TAGS: [
    'p',
    'br',
    'div',
    'h2',
    'h3',
    'h4',
    'ul',
    'ol',
    'li',
    'strong',
    'b',
    'em',
    'i',
    'u',
    'blockquote',
    'hr',
    'a',
  ],
  ALLOWED_ATTR: ['href', 'title', 'target', 'rel'],
  ADD_ATTR: ['target'],
  ALLOW_DATA_ATTR: false,
  FORBID_TAGS: ['style', 'script', 'iframe', 'object', 'embed', 'form', 'input', 'button', 'svg', 'math'],
  FORBID_ATTR: ['style', 'onerror', 'onclick', 'onload'],
}

function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;')
}

let purifier: Purifier | null = null

// A purifier of our own, so its hook never touches other users of DOMPurify. A
// link that opens a new browsing context gets no opener and sends no referrer.
function descriptionPurifier(): Purifier {
  if (!purifier) {
    purifier = DOMPurify(window)
    purifier.addHook('afterSanitizeAttributes', (node) => {
      if (node.tagName === 'A' && node.getAttribute('target')?.toLowerCase() === '_blank') {
        node.setAttribute('rel', 'noopener noreferrer')
      }
    })
  }
  return purifier
}

/** Only the allowed markup; without a document (prerendering) only the text. */
export function sanitise(html: string): string {
  if (typeof document === 'undefined') {
    return escapeHtml(html.replace(/<[^>]*>/g, ' '))
      .replace(/\s+/g, ' ')
      .trim()
  }
  return String(descriptionPurifier().sanitize(html, SANITISER_CONFIG)).trim()
}

/** HTML to show: markup sanitised, plain text escaped with its line breaks kept. */
export function formatDescription(text: string | null | undefined): string {
  const trimmed = (text ?? '').trim()
  if (!trimmed) return ''
  if (TAG.test(trimmed)) return sanitise(trimmed)
  return escapeHtml(trimmed).replace(/\r\n|\r|\n/g, '<br>\n')
}

/** What the console saves: markup sanitised, plain text as typed (trimmed). */
export function sanitiseOnly(text: string | null | undefined): string {
  const trimmed = (text ?? '').trim()
  if (!trimmed) return ''
  return TAG.test(trimmed) ? sanitise(trimmed) : trimmed
}
