import { beforeEach, describe, expect, it } from 'vitest'
import { fakeHttp, fakeService, type FakeService } from '@/api/testing'
import { setI18nLocale } from '@/plugins/i18n'
import { aCategory } from '@/testing/records'
import { freshPinia } from '@/testing/session'
import { CATEGORIES, TAGS } from '@/domain/admin/taxonomies'
import { useTaxonomyScreen } from './useTaxonomyScreen'

/** Each request the service saw as "METHOD path", followed by its JSON body when it had one. */
const sent = (service: FakeService) =>
  service.requests.map(({ call, body }) => (body === undefined ? call : `${call} ${JSON.stringify(body)}`))

const GROUP = aCategory({ id: '3', name: 'Surgery', sort_order: 2 })

beforeEach(() => {
  setI18nLocale('en')
  freshPinia()
})

describe('the group and tag screens', () => {
  it('saves a trimmed name with a blank sort order as 0, closes the form and reloads', async () => {
    const service = fakeService({
      'POST /admin/categories': { data: GROUP },
      'GET /admin/categories': { data: [GROUP] },
    })
    const screen = useTaxonomyScreen(CATEGORIES)
    screen.openNew()
    Object.assign(screen.form, { name: '  Surgery ', sortOrder: '' })
    await screen.save()
    expect(sent(service)).toEqual([
      'POST /admin/categories {"name":"Surgery","sort_order":0}',
      'GET /admin/categories',
    ])
    expect(screen.form.open).toBe(false)
    expect(screen.entries.value).toEqual([GROUP])
  })

  it('cannot save a name of only spaces', async () => {
    const service = fakeService({})
    const screen = useTaxonomyScreen(TAGS)
    screen.openNew()
    screen.form.name = '   '
    expect(screen.canSave.value).toBe(false)
    await screen.save()
    expect(service.calls).toEqual([])
  })

  it('edits an entry with its values and updates it', async () => {
    const service = fakeService({
      'PATCH /admin/tags/3': { data: { ok: true } },
      'GET /admin/tags': { data: [] },
    })
    const screen = useTaxonomyScreen(TAGS)
    screen.openEdit(GROUP)
    expect(screen.form).toMatchObject({ open: true, name: 'Surgery', sortOrder: 2 })
    screen.form.sortOrder = 5
    await screen.save()
    expect(sent(service)[0]).toBe('PATCH /admin/tags/3 {"name":"Surgery","sort_order":5}')
  })

  it('deletes only on confirm, then reloads; cancelling sends nothing', async () => {
    const service = fakeService({
      'DELETE /admin/tags/3': { data: { ok: true } },
      'GET /admin/tags': { data: [] },
    })
    const screen = useTaxonomyScreen(TAGS)
    screen.askDelete(GROUP)
    screen.cancelDelete()
    await screen.confirmDelete()
    expect(service.calls).toEqual([])
    screen.askDelete(GROUP)
    await screen.confirmDelete()
    expect(sent(service)).toEqual(['DELETE /admin/tags/3', 'GET /admin/tags'])
    expect(screen.deletion.target).toBeNull()
  })

  it.each([
    [CATEGORIES, 'load', 'Failed to load book groups'],
    [CATEGORIES, 'save', 'Failed to save the group'],
    [TAGS, 'delete', 'Failed to delete the tag'],
    [TAGS, 'load', 'Failed to load tags'],
  ] as const)(
    '%#: a failed %s without a detail text names the operation',
    async (taxonomy, operation, text) => {
      fakeHttp(() => ({ status: 500, data: { detail: { code: 'internal' } } }))
      const screen = useTaxonomyScreen(taxonomy)
      if (operation === 'load') await screen.load()
      if (operation === 'save') {
        screen.openNew()
        screen.form.name = 'Implants'
        await screen.save()
        expect(screen.form.open).toBe(true)
      }
      if (operation === 'delete') {
        screen.askDelete(GROUP)
        await screen.confirmDelete()
      }
      expect(screen.error.value).toBe(text)
    },
  )

  it("shows the service's detail text when it gives one", async () => {
    fakeService({ 'POST /admin/tags': { status: 409, data: { detail: 'A tag with this name exists' } } })
    const screen = useTaxonomyScreen(TAGS)
    screen.openNew()
    screen.form.name = 'Implants'
    await screen.save()
    expect(screen.error.value).toBe('A tag with this name exists')
  })
})
