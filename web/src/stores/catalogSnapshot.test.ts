import { beforeEach, describe, expect, it } from 'vitest'
import { aBook, aCategory, aPackage } from '@/testing/records'
import { freshPinia, signIn } from '@/testing/session'
import { useAuthStore } from './auth'
import {
  CATALOG_SNAPSHOT_KEY_PREFIX,
  readCatalogSnapshot,
  saveCatalogSnapshot,
  type CatalogSnapshot,
} from './catalogSnapshot'

const snapshot = (fields: Partial<CatalogSnapshot> = {}): CatalogSnapshot => ({
  categoryId: null,
  owner: null,
  books: [aBook({ id: '1', owned: true })],
  total: 1,
  packages: [aPackage({ id: '5' })],
  categories: [aCategory({ id: '2' })],
  ...fields,
})

beforeEach(() => {
  localStorage.clear()
  freshPinia()
})

describe('catalog snapshots', () => {
  it.each<[string, Partial<CatalogSnapshot>, [string, string | null, string | null], boolean]>([
    ["the user's own", { owner: '7' }, ['fa', null, '7'], true],
    ["a guest's, to a signed-in user", { owner: null }, ['fa', null, '7'], true],
    ["a user's, to a guest", { owner: '7' }, ['fa', null, null], false],
    ["a user's, to another user", { owner: '7' }, ['fa', null, '8'], false],
    ['another book group', { categoryId: '3' }, ['fa', null, null], false],
    ['the other language', {}, ['en', null, null], false],
  ])('%s is shown: %s', (_case, fields, [language, categoryId, owner], shown) => {
    saveCatalogSnapshot('fa', snapshot(fields))
    expect(readCatalogSnapshot(language, categoryId, owner)).toEqual(shown ? snapshot(fields) : null)
  })

  it('reads nothing from storage that holds no snapshot, and keeps none for a language without a catalogue', () => {
    localStorage.setItem(`${CATALOG_SNAPSHOT_KEY_PREFIX}fa`, '{"books":')
    expect(readCatalogSnapshot('fa', null, null)).toBeNull()
    localStorage.setItem(`${CATALOG_SNAPSHOT_KEY_PREFIX}en`, '{"books":[]}')
    expect(readCatalogSnapshot('en', null, null)).toBeNull()
    saveCatalogSnapshot('de', snapshot())
    expect(localStorage.getItem(`${CATALOG_SNAPSHOT_KEY_PREFIX}de`)).toBeNull()
  })

  it("signing out forgets every language's snapshot", () => {
    signIn('customer')
    saveCatalogSnapshot('fa', snapshot({ owner: '7' }))
    saveCatalogSnapshot('en', snapshot({ owner: '7' }))
    useAuthStore().logout()
    expect(Object.keys(localStorage).filter((key) => key.startsWith(CATALOG_SNAPSHOT_KEY_PREFIX))).toEqual([])
  })
})
