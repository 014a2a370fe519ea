import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { fakeService } from '@/api/testing'
import { setI18nLocale } from '@/plugins/i18n'
import { aPackage } from '@/testing/records'
import { freshPinia } from '@/testing/session'
import { usePackageScreen } from './usePackageScreen'

const PACK = aPackage({ id: '5', title: 'Surgery set', books: [] })
const FAILED = { status: 500, data: { detail: { code: 'internal' } } }

beforeEach(() => {
  setI18nLocale('en')
  freshPinia()
})
afterEach(() => setI18nLocale('en'))

describe('the package list', () => {
  it('loads the packages, books and groups side by side; book and group failures show nothing', async () => {
    const service = fakeService({ 'GET /admin/packages': { data: { packages: [PACK] } } })
    const screen = usePackageScreen()
    await screen.load()
    expect(service.calls).toEqual(['GET /admin/packages', 'GET /admin/books', 'GET /admin/categories'])
    expect(screen.packages.value).toEqual([PACK])
    expect([screen.books.value, screen.categories.value, screen.error.value]).toEqual([[], [], ''])
  })

  it('deletes only on confirm, then reloads; cancelling sends nothing', async () => {
    const service = fakeService({
      'DELETE /admin/packages/5': { data: { ok: true } },
      'GET /admin/packages': { data: { packages: [] } },
    })
    const screen = usePackageScreen()
    screen.askDelete(PACK)
    screen.cancelDelete()
    await screen.confirmDelete()
    expect(service.calls).toEqual([])
    screen.askDelete(PACK)
    await screen.confirmDelete()
    expect(service.calls).toEqual(['DELETE /admin/packages/5', 'GET /admin/packages'])
    expect(screen.deletion.target).toBeNull()
  })

  it.each([
    ['en', 'load', 'Failed to load packages'],
    ['en', 'delete', 'Failed to delete package'],
    ['fa', 'load', 'Failed to load packages'],
    ['fa', 'save', 'Failed to save package'],
  ] as const)('in %s, a failed %s without a detail text says %j', async (locale, operation, text) => {
    setI18nLocale(locale)
    fakeService({
      'GET /admin/packages': FAILED,
      'POST /admin/packages': FAILED,
      'DELETE /admin/packages/5': FAILED,
    })
    const screen = usePackageScreen()
    if (operation === 'load') await screen.load()
    if (operation === 'delete') {
      screen.askDelete(PACK)
      await screen.confirmDelete()
    }
    if (operation === 'save') {
      screen.editor.openNew()
      screen.editor.form.title = 'Set'
      await screen.editor.save()
    }
    expect(screen.error.value).toBe(text)
  })
})
