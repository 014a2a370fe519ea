// The store page's last unsearched screen (books, packages and book groups),
// one per language in local storage, so the next start draws it at once and
// swaps in the fresh answers when they come. The answers carry what the
// signed-in user owns: a snapshot is shown only to the user it was taken for
// (or to anyone when taken for a guest), and signing out removes them all.
//   const snapshot = readCatalogSnapshot('fa', categoryId, userId)
//   saveCatalogSnapshot('fa', { categoryId, owner: userId, books, total, packages, categories })
import type { BookRecord, CategoryRecord, PackageRecord } from '@/api/types'
import { readLocal, removeLocal, writeLocal } from '@/platform/storage'
import { SUPPORTED_LOCALES } from '@/plugins/i18n'

export const CATALOG_SNAPSHOT_KEY_PREFIX = 'quillmere_store_catalog_'

export interface CatalogSnapshot {
  /** The book group the screen showed, as the page's address writes it. */
  categoryId: string | null
  /** The user the answers were fetched for; null for a guest. */
  owner: string | null
  books: BookRecord[]
  total: number
  packages: PackageRecord[]
  categories: CategoryRecord[]
}

const hasOwnSnapshot = (language: string) => (SUPPORTED_LOCALES as readonly string[]).includes(language)

function isSnapshot(value: unknown): value is CatalogSnapshot {
  if (!value || typeof value !== 'object') return false
  const snapshot = value as Partial<CatalogSnapshot>
  return (
    Array.isArray(snapshot.books) &&
    Array.isArray(snapshot.packages) &&
    Array.isArray(snapshot.categories) &&
    typeof snapshot.total === 'number'
  )
}

/** The snapshot of `language` for this book group, when `owner` (null for a guest) may see it. */
export function readCatalogSnapshot(
  language: string,
  categoryId: string | null,
  owner: string | null,
): CatalogSnapshot | null {
  if (!hasOwnSnapshot(language)) return null
  const raw = readLocal(CATALOG_SNAPSHOT_KEY_PREFIX + language)
  if (!raw) return null
  try {
    const snapshot: unknown = JSON.parse(raw)
    if (!isSnapshot(snapshot) || (snapshot.categoryId ?? null) !== categoryId) return null
    return snapshot.owner === null || snapshot.owner === owner ? snapshot : null
  } catch {
    return null
  }
}

/** Keep the screen as `language` now shows it, replacing the one kept before. */
export function saveCatalogSnapshot(language: string, snapshot: CatalogSnapshot): void {
  if (hasOwnSnapshot(language)) writeLocal(CATALOG_SNAPSHOT_KEY_PREFIX + language, JSON.stringify(snapshot))
}

/** Forget every language's snapshot (on signing out). */
export function clearCatalogSnapshots(): void {
  for (const language of SUPPORTED_LOCALES) removeLocal(CATALOG_SNAPSHOT_KEY_PREFIX + language)
}
