// Contributor roles of a book and the functions the store pages and the admin
// console share on credits: an empty set, normalising what the service sends,
// compacting before sending, and the authors line.
//   const credits = normaliseCredits(book.credits); credits.authors.push('Sara')
import type { BookRecord, Credits } from '@/api/types'

/** Role ids in display order; each is labelled by `store.credits.<id>`. */
export const CONTRIBUTOR_ROLES = [
  'under_supervision',
  'with_intro_supervision',
  'authors',
  'translation_supervisor',
  'translators',
  'authors_supervisor',
  'compilers',
  'compilation_authorship',
  'by_effort',
  'collaboration',
  'editor',
  'scientific_editor',
] as const

export type ContributorRole = (typeof CONTRIBUTOR_ROLES)[number]

/** Names by role, every role present. */
export type CreditNames = Record<ContributorRole, string[]>

type CreditEntry = Credits[string][number]

function entryName(entry: CreditEntry | null | undefined): string {
  if (typeof entry === 'string') return entry
  return entry && typeof entry.name === 'string' ? entry.name : ''
}

export function emptyCredits(): CreditNames {
  return Object.fromEntries(CONTRIBUTOR_ROLES.map((role) => [role, [] as string[]])) as CreditNames
}

/** Every role with the names of its entries; empty lists for missing roles or a non-object. */
export function normaliseCredits(credits: unknown): CreditNames {
  const names = emptyCredits()
  if (!credits || typeof credits !== 'object' || Array.isArray(credits)) return names
  for (const role of CONTRIBUTOR_ROLES) {
    const entries = (credits as Credits)[role]
    if (Array.isArray(entries)) names[role] = entries.map(entryName).filter((name) => name)
  }
  return names
}

/** Names trimmed, empty names and roles left empty dropped: the form to send. */
export function compactCredits(credits: Partial<Record<string, string[]>>): Record<string, string[]> {
  const compact: Record<string, string[]> = {}
  for (const [role, names] of Object.entries(credits)) {
    const kept = (names ?? []).map((name) => String(name).trim()).filter((name) => name)
    if (kept.length) compact[role] = kept
  }
  return compact
}

/** The book's authors joined by an Arabic comma; from `authors` when there are no credits. */
export function authorsLine(book: Pick<BookRecord, 'credits' | 'authors'>): string {
  const names = book.credits ? (book.credits.authors ?? []).map(entryName) : (book.authors ?? [])
  return names.filter((name) => name).join('، ')
}

/** A credited person: the id links to their page; a name given as plain text has none. */
export interface CreditedPerson {
  id: string | number | null
  name: string
}

/** The roles that have people, in display order, with their people (for the book page). */
export function creditedRoles(credits: unknown): Array<{ role: ContributorRole; people: CreditedPerson[] }> {
  if (!credits || typeof credits !== 'object' || Array.isArray(credits)) return []
  return CONTRIBUTOR_ROLES.map((role) => {
    const entries = (credits as Credits)[role]
    const people = (Array.isArray(entries) ? entries : [])
      .map((entry: CreditEntry | null | undefined) =>
        typeof entry === 'string'
          ? { id: null, name: entry }
          : { id: entry?.id ?? null, name: entryName(entry) },
      )
      .filter((person) => person.name)
    return { role, people }
  }).filter((group) => group.people.length > 0)
}
