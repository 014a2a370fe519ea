import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeService, type FakeAnswer } from '@/api/testing'
import * as coverCompression from '@/domain/admin/coverCompression'
import { setI18nLocale } from '@/plugins/i18n'
import { useAdminBooksStore } from '@/stores/adminBooks'
import { aBook, aTag } from '@/testing/records'
import { freshPinia } from '@/testing/session'
import { useBookEditor } from './useBookEditor'

vi.mock('@/domain/admin/coverCompression', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/domain/admin/coverCompression')>()),
  compressCover: vi.fn(async (file: File) => file),
}))
const compressCover = vi.mocked(coverCompression.compressCover)

function editor() {
  const links = { reload: vi.fn(async () => {}), notify: vi.fn() }
  return { links, ...useBookEditor(links) }
}

beforeEach(() => {
  setI18nLocale('en')
  freshPinia()
})

describe('saving the book form', () => {
  it('does nothing with a blank title', async () => {
    const service = fakeService({})
    const form = editor()
    form.openNew()
    form.form.title = '   '
    await form.save()
    expect(service.calls).toEqual([])
    expect(form.open.value).toBe(true)
  })

  it('after a create whose PDF upload fails, stays open and a retry updates that book instead of creating another', async () => {
    const atlas = aBook({ id: '9', title: 'Atlas' })
    const routes: Record<string, FakeAnswer> = {
      'POST /admin/books': { data: atlas },
      'POST /admin/books/9/upload-pdf': { status: 500, data: { detail: 'Disk full' } },
    }
    const service = fakeService(routes)
    const form = editor()
    form.openNew()
    form.form.title = 'Atlas'
    form.choosePdf(new File(['%PDF'], 'atlas.pdf', { type: 'application/pdf' }))
    await form.save()
    expect(form.open.value).toBe(true)
    expect(form.form.title).toBe('Atlas')
    expect(form.links.notify).not.toHaveBeenCalled()

    routes['PATCH /admin/books/9'] = { data: atlas }
    routes['POST /admin/books/9/upload-pdf'] = { data: { book: atlas, page_count: 40 } }
    await form.save()
    expect(service.calls).toEqual([
      'POST /admin/books',
      'POST /admin/books/9/upload-pdf',
      'PATCH /admin/books/9',
      'POST /admin/books/9/upload-pdf',
    ])
    expect(form.open.value).toBe(false)
    expect(form.links.notify).toHaveBeenCalledWith('Book updated successfully')
  })

  it('refuses a PDF over 500 MiB, reporting it under the picker and in the banner', () => {
    fakeService({})
    const form = editor()
    form.openNew()
    const huge = new File([], 'huge.pdf')
    Object.defineProperty(huge, 'size', { value: 524_288_001 })
    expect(form.choosePdf(huge)).toBe(false)
    expect(form.pdfError.value).toMatch(/^This PDF is 500\.0 MB\. Maximum allowed size is 500\sMB\.$/)
    expect(useAdminBooksStore().error).toBe(form.pdfError.value)
    expect(form.chosenPdf.value).toBeNull()
  })
})

describe('saving with a cover still being compressed', () => {
  it('waits for it and uploads it, rather than reporting success without it', async () => {
    let compressed: (file: File) => void = () => {}
    compressCover.mockImplementationOnce(() => new Promise((resolve) => (compressed = resolve)))
    const atlas = aBook({ id: '9', title: 'Atlas' })
    const service = fakeService({
      'POST /admin/books': { data: atlas },
      'POST /admin/books/9/upload-cover': { data: { book: atlas, cover_image_url: '/media/9.jpg' } },
    })
    const form = editor()
    form.openNew()
    form.form.title = 'Atlas'
    void form.chooseCover(new File(['big'], 'atlas.png', { type: 'image/png' }))
    const saved = form.save()
    await vi.waitFor(() => expect(compressCover).toHaveBeenCalled())
    expect(service.calls).toEqual([])
    compressed(new File(['small'], 'atlas.jpg', { type: 'image/jpeg' }))
    await saved
    expect(service.calls).toEqual(['POST /admin/books', 'POST /admin/books/9/upload-cover'])
    expect((service.requests[1].body as FormData).get('file')).toMatchObject({ name: 'atlas.jpg' })
    expect(form.links.notify).toHaveBeenCalledWith('Book created successfully')
  })

  it('drops a compression that finishes after the form was reset', async () => {
    let compressed: (file: File) => void = () => {}
    compressCover.mockImplementationOnce(() => new Promise((resolve) => (compressed = resolve)))
    const form = editor()
    form.openNew()
    const picked = form.chooseCover(new File(['big'], 'old.png', { type: 'image/png' }))
    form.openNew()
    compressed(new File(['small'], 'old.jpg', { type: 'image/jpeg' }))
    await picked
    expect([form.chosenCover.value, form.form.cover_url]).toEqual([null, ''])
  })
})

describe('adding a tag by name', () => {
  it.each<[string, FakeAnswer, string[]]>([
    ['creation works', { status: 404 }, ['new-1']],
    [
      'creation fails and the list holds the same name after longer ones containing it',
      {
        data: [
          ...['Advanced dentin', 'Dentin bonding', 'Dentin caries', 'Dentin repair', 'Dentine'].map(
            (name, index) => aTag({ id: `s${index}`, name }),
          ),
          aTag({ id: 't7', name: ' dentin ' }),
        ],
      },
      ['t7'],
    ],
    [
      'creation fails and the list holds only similar names',
      { data: [aTag({ id: 't8', name: 'Dentine' })] },
      [],
    ],
  ])('when %s', async (name, listAnswer, ids) => {
    fakeService({
      'POST /admin/tags':
        name === 'creation works'
          ? { data: aTag({ id: 'new-1', name: 'Dentin' }) }
          : { status: 409, data: { detail: 'exists' } },
      'GET /admin/tags': listAnswer,
    })
    const form = editor()
    form.openNew()
    form.tagInput.value = 'Dentin'
    await form.addTag(' Dentin ')
    expect(form.form.tags.map((tag) => tag.id)).toEqual(ids)
    expect(form.tagInput.value).toBe('')
  })
})
