import { mount } from '@vue/test-utils'
import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { fakeHttp, type FakeAnswer } from '@/api/testing'
import type { BookRecord, Id } from '@/api/types'
import { setI18nLocale } from '@/plugins/i18n'
import { connectApiClient } from '@/stores/session'
import { testGlobals } from '@/testing/mount'
import AdminPackageBooks from '@/components/admin/AdminPackageBooks.vue'
import { usePackageScreen } from './usePackageScreen'

/** A service answering by "METHOD path"; records "METHOD path" and each body. */
function service(routes: Record<string, FakeAnswer>) {
  const calls: string[] = []
  const bodies: unknown[] = []
  fakeHttp((config) => {
    const key = `${config.method?.toUpperCase()} ${config.url}`
    calls.push(key)
    bodies.push(config.data)
    return routes[key] ?? { status: 404, data: { detail: 'Not Found' } }
  })
  return { calls, bodies }
}

/** The package screen's form, with the screen's texts beside it. */
function editor() {
  const screen = usePackageScreen()
  return { screen, ...screen.editor }
}

const LISTED = { 'GET /admin/packages': { data: { packages: [] } } }
const cover = () => new File([new Uint8Array([0xff, 0xd8, 0xff])], 'cover.jpg', { type: 'image/jpeg' })

beforeEach(() => {
  setI18nLocale('en')
  const pinia = createPinia()
  setActivePinia(pinia)
  connectApiClient(pinia)
})

describe('saving a package', () => {
  it('creates an unpublished package with its books in order, then uploads the cover to the new id', async () => {
    const { calls, bodies } = service({
      ...LISTED,
      'POST /admin/packages': { data: { id: '41', title: 'Surgery set' } },
      'POST /admin/packages/41/upload-cover': { data: { cover_image_url: '/media/p41.jpg' } },
    })
    const form = editor()
    form.openNew()
    Object.assign(form.form, { title: ' Surgery set ', price: '', book_ids: ['9', '3'] })
    form.cover.value = cover()
    await form.save()
    expect(calls).toEqual([
      'POST /admin/packages',
      'POST /admin/packages/41/upload-cover',
      'GET /admin/packages',
    ])
    expect(JSON.parse(bodies[0] as string)).toEqual({
      title: 'Surgery set',
      description: null,
      price: 0,
      published: false,
      featured: false,
      category_id: null,
      book_ids: ['9', '3'],
    })
    expect(bodies[1]).toBeInstanceOf(FormData)
    expect(form.screen.success.value).toBe('Package created')
    expect(form.screen.error.value).toBe('')
    expect(form.open.value).toBe(false)
  })

  it('skips the cover when the create answer has no id', async () => {
    const { calls } = service({ ...LISTED, 'POST /admin/packages': { data: {} } })
    const form = editor()
    form.openNew()
    form.form.title = 'Set'
    form.cover.value = cover()
    await form.save()
    expect(calls).toEqual(['POST /admin/packages', 'GET /admin/packages'])
  })

  it('a failed cover keeps the form open with both texts, and Save again updates the created package', async () => {
    const { calls } = service({
      'POST /admin/packages': { data: { id: '41' } },
      'POST /admin/packages/41/upload-cover': { status: 422, data: { detail: 'Not an image' } },
      'PATCH /admin/packages/41': { data: { id: '41' } },
    })
    const form = editor()
    form.openNew()
    form.form.title = 'Set'
    form.cover.value = cover()
    await form.save()
    expect(form.screen.success.value).toBe('Package created')
    expect(form.screen.error.value).toBe('Not an image')
    expect(form.open.value).toBe(true)
    await form.save()
    expect(calls).toEqual([
      'POST /admin/packages',
      'POST /admin/packages/41/upload-cover',
      'PATCH /admin/packages/41',
      'POST /admin/packages/41/upload-cover',
    ])
  })

  it('says "Failed to save package" without a detail text, and saves nothing with a blank title', async () => {
    const { calls } = service({
      'PATCH /admin/packages/5': { status: 500, data: { detail: [{ msg: 'x' }] } },
    })
    const form = editor()
    form.openNew()
    form.form.title = '  '
    await form.save()
    expect(calls).toEqual([])
    form.openEdit({
      id: '5',
      title: 'Old',
      books: [{ id: '2' }, { id: '1' }],
      category: { id: '7' },
    } as never)
    expect(form.form).toMatchObject({
      title: 'Old',
      price: 0,
      published: false,
      category_id: '7',
      book_ids: ['2', '1'],
    })
    await form.save()
    expect(form.screen.error.value).toBe('Failed to save package')
  })
})

describe('the ordered book choice', () => {
  const books = [
    { id: '1', title: 'Atlas' },
    { id: '2', title: 'Endodontics' },
  ] as BookRecord[]

  it('names a book that is not loaded by the start of its id, and offers only books not chosen', async () => {
    const chosen: Id[] = ['2', 'abcdef123456']
    const wrapper = mount(AdminPackageBooks, {
      props: {
        books,
        modelValue: chosen,
        'onUpdate:modelValue': (value: Id[]) => wrapper.setProps({ modelValue: value }),
      },
      global: testGlobals(),
    })
    expect(wrapper.findAll('[data-testid="package-book-chip"]').map((chip) => chip.text())).toEqual([
      'Endodontics',
      'abcdef12',
    ])
    const select = wrapper.get('select')
    expect(select.findAll('option').map((option) => option.text())).toEqual(['Books in package…', 'Atlas'])
    await select.setValue('1')
    expect(wrapper.props('modelValue')).toEqual(['2', 'abcdef123456', '1'])
    expect((select.element as HTMLSelectElement).value).toBe('')
    await wrapper.findAll('li button')[0].trigger('click')
    expect(wrapper.props('modelValue')).toEqual(['abcdef123456', '1'])
  })
})
