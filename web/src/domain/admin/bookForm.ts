// The book form's values and the rules around them: defaults, taking a book's
// values, building the request body, adding a credited name, the PDF size
// check and its size text.
//   const form = reactive(emptyBookForm()); Object.assign(form, bookFormFrom(book)); buildBookBody(form)
import type { BookRecord, BookRequestBody, Id, NamedRef, SaleMode } from '@/api/types'
import { compactCredits, emptyCredits, normaliseCredits, type CreditNames } from '@/domain/books/credits'
import { sanitiseOnly } from '@/utils/safeHtml'

export interface BookFormValues {
  title: string
  price: number | string | null
  pages: number
  preview_pages: number | string | null
  language: string
  format: string
  publication_date: string
  edition: string
  category_id: Id | ''
  tags: NamedRef[]
  credits: CreditNames
  description: string
  published: boolean
  featured: boolean
  sale_mode: string
  physical_url: string
  /** The stored PDF's path, or the chosen file's name. */
  pdf_path: string
  /** The stored cover's address, or the chosen file's name. */
  cover_url: string
}

export const MAX_NAMES_PER_ROLE = 20
/** 500 MiB: larger PDFs are refused before any byte is sent. */
export const PDF_SIZE_LIMIT = 524_288_000

export function emptyBookForm(): BookFormValues {
  return {
    title: '',
    price: 0,
    pages: 0,
    preview_pages: 0,
    language: '',
    format: '',
    publication_date: '',
    edition: '',
    category_id: '',
    tags: [],
    credits: emptyCredits(),
    description: '',
    published: true,
    featured: false,
    sale_mode: 'individual',
    physical_url: '',
    pdf_path: '',
    cover_url: '',
  }
}

/** The form's values for editing `book`. */
export function bookFormFrom(book: BookRecord): BookFormValues {
  return {
    title: book.title ?? '',
    price: book.price ?? 0,
    pages: book.page_count ?? 0,
    preview_pages: book.preview_pages ?? 0,
    language: book.language ?? '',
    format: book.format ?? '',
    publication_date: book.publication_date ?? '',
    edition: book.edition ?? '',
    category_id: book.category_id ?? book.category?.id ?? '',
    tags: (book.tags ?? []).filter((tag) => tag?.id && tag?.name).map(({ id, name }) => ({ id, name })),
    credits: normaliseCredits(book.credits),
    description: book.description ?? '',
    published: book.published ?? true,
    featured: book.featured ?? false,
    sale_mode: book.sale_mode || 'individual',
    physical_url: book.physical_url ?? '',
    pdf_path: book.pdf_path ?? '',
    cover_url: book.cover_image_url ?? '',
  }
}

/** A number field's value, 0 when empty or not a number. */
function numberOf(value: number | string | null): number {
  if (value === null || value === '') return 0
  const number = Number(value)
  return Number.isFinite(number) ? number : 0
}

function textOrNull(value: string): string | null {
  const trimmed = value.trim()
  return trimmed ? trimmed : null
}

/** The body sent to create or update the book (the page count is the service's). */
export function buildBookBody(form: BookFormValues): BookRequestBody {
  return {
    title: form.title.trim(),
    price: numberOf(form.price),
    preview_pages: Math.max(0, numberOf(form.preview_pages)),
    language: textOrNull(form.language),
    format: textOrNull(form.format),
    publication_date: textOrNull(form.publication_date),
    edition: textOrNull(form.edition),
    category_id: form.category_id === '' ? null : form.category_id,
    tag_ids: form.tags.map((tag) => tag.id),
    credits: compactCredits(form.credits),
    description: sanitiseOnly(form.description) || null,
    published: form.published,
    featured: form.featured,
    sale_mode: (form.sale_mode || 'individual') as SaleMode,
    physical_url: textOrNull(form.physical_url),
  }
}

/** A name taken as text, trimmed and lower-cased: how tags and suggestions compare. */
export function normalisedName(name: unknown): string {
  return String(name ?? '')
    .trim()
    .toLowerCase()
}

/** Add `name` to a role's names unless blank, already there (any letter case) or the role is full. */
export function addCreditName(names: string[], name: string): boolean {
  const trimmed = name.trim()
  if (!trimmed) return false
  if (names.some((held) => normalisedName(held) === normalisedName(trimmed))) return false
  if (names.length >= MAX_NAMES_PER_ROLE) return false
  names.push(trimmed)
  return true
}

/** A byte count for people: B, KB and MB with one decimal, GB with two. */
export function sizeText(bytes: number | null | undefined): string {
  if (bytes === null || bytes === undefined || !Number.isFinite(bytes)) return ''
  if (bytes < 1024) return `${bytes} B`
  if (bytes < 1_048_576) return `${(bytes / 1024).toFixed(1)} KB`
  if (bytes < 1_073_741_824) return `${(bytes / 1_048_576).toFixed(1)} MB`
  return `${(bytes / 1_073_741_824).toFixed(2)} GB`
}

/** The size text of a PDF too large to send, or null when it may go. */
export function oversizedPdf(file: Pick<File, 'size'>): string | null {
  return file.size > PDF_SIZE_LIMIT ? sizeText(file.size) : null
}
