import { mount } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeService } from '@/api/testing'
import * as coverCompression from '@/domain/admin/coverCompression'
import type { Id } from '@/api/types'
import { setI18nLocale } from '@/plugins/i18n'
import { testGlobals } from '@/testing/mount'
import { aBook, aPackage } from '@/testing/records'
import { freshPinia } from '@/testing/session'
import AdminPackageBooks from '@/components/admin/AdminPackageBooks.vue'
import { usePackageScreen } from './usePackageScreen'

vi.mock('@/domain/admin/coverCompression', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/domain/admin/coverCompression')>()),
  compressCover: vi.fn(async (file: File) => file),
}))

/** The package screen's form, with the screen's texts beside it. */
function editor() {
  const screen = usePackageScreen()
  return { screen, ...screen.editor }
}

const LISTED = { 'GET /admin/packages': { data: { packages: [] } } }
const cover = () => new File([new Uint8Array([0xff, 0xd8, 0xff])], 'cover.jpg', { type: 'image/jpeg' })

beforeEach(() => {
  setI18nLocale('en')
  freshPinia()
})

describe('saving a package', () => {
  it('creates an unpublished package with its books in order, then uploads the cover to the new id', async () => {
    const service = fakeService({
      ...LISTED,
      'POST /admin/packages': { data: aPackage({ id: '41', title: 'Surgery set' }) },
      'POST /admin/packages/41/upload-cover': { data: { cover_image_url: '/media/p41.jpg' } },
    })
    const form = editor()
    form.openNew()
    Object.assign(form.form, { title: ' Surgery set ', price: '', book_ids: ['9', '3'] })
    form.cover.value = cover()
    await form.save()
    expect(service.calls).toEqual([
      'POST /admin/packages',
      'POST /admin/packages/41/upload-cover',
      'GET /admin/packages',
    ])
    const [created, upload] = service.requests
    expect(created.body).toEqual({
      title: 'Surgery set',
      description: null,
      price: 0,
      published: false,
      featured: false,
      category_id: null,
      book_ids: ['9', '3'],
    })
    expect(upload.body).toBeInstanceOf(FormData)
    expect(form.screen.success.value).toBe('Package created')
    expect(form.screen.error.value).toBe('')
    expect(form.open.value).toBe(false)
  })

  it('uploads the chosen cover as compressed, waiting for a compression still running', async () => {
    let compressed: (file: File) => void = () => {}
    vi.mocked(coverCompression.compressCover).mockImplementationOnce(
      () => new Promise((resolve) => (compressed = resolve)),
    )
    const service = fakeService({
      ...LISTED,
      'POST /admin/packages': { data: aPackage({ id: '41' }) },
      'POST /admin/packages/41/upload-cover': { data: { cover_image_url: '/media/p41.jpg' } },
    })
    const form = editor()
    form.openNew()
    form.form.title = 'Set'
    void form.chooseCover(new File(['gif'], 'kit.gif', { type: 'image/gif' }))
    const saved = form.save()
    compressed(new File(['jpeg'], 'kit.jpg', { type: 'image/jpeg' }))
    await saved
    expect(vi.mocked(coverCompression.compressCover).mock.calls[0][0].name).toBe('kit.gif')
    expect((service.requests[1].body as FormData).get('file')).toMatchObject({ name: 'kit.jpg' })
  })

  it('skips the cover when the create answer has no id', async () => {
    const service = fakeService({ ...LISTED, 'POST /admin/packages': { data: {} } })
    const form = editor()
    form.openNew()
    form.form.title = 'Set'
    form.cover.value = cover()
    await form.save()
    expect(service.calls).toEqual(['POST /admin/packages', 'GET /admin/packages'])
  })

  it('a failed cover keeps the form open with both texts, and Save again updates the created package', async () => {
    const service = fakeService({
      'POST /admin/packages': { data: aPackage({ id: '41' }) },
      'POST /admin/packages/41/upload-cover': { status: 422, data: { detail: 'Not an image' } },
      'PATCH /admin/packages/41': { data: aPackage({ id: '41' }) },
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
    expect(service.calls).toEqual([
      'POST /admin/packages',
      'POST /admin/packages/41/upload-cover',
      'PATCH /admin/packages/41',
      'POST /admin/packages/41/upload-cover',
    ])
  })

  it('says "Failed to save package" without a detail text, and saves nothing with a blank title', async () => {
    const service = fakeService({
      'PATCH /admin/packages/5': { status: 500, data: { detail: [{ msg: 'x' }] } },
    })
    const form = editor()
    form.openNew()
    form.form.title = '  '
    await form.save()
    expect(service.calls).toEqual([])
    // Sparse on purpose: the form falls back for the members a record lacks.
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
  const books = [aBook({ id: '1', title: 'Atlas' }), aBook({ id: '2', title: 'Endodontics' })]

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
