import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import * as admin from './admin'
import type { UploadProgressEvent } from './http'
import * as auth from './auth'
import * as reader from './reader'
import { fakeHttp } from './testing'

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
})

describe('uploads', () => {
  it('uploads one multipart part named "file"', async () => {
    const http = fakeHttp(() => ({ data: {} }))
    const file = new File(['img'], 'avatar.png', { type: 'image/png' })
    await auth.uploadAvatar(file)
    await admin.uploadPackageCover('k1', file)
    for (const [config] of http.mock.calls) {
      const form = config.data as FormData
      expect([...form.keys()]).toEqual(['file'])
      expect((form.get('file') as File).name).toBe('avatar.png')
    }
  })
})

describe('page image addresses', () => {
  it('lie below the site origin, outside the client', () => {
    expect(reader.pageImageUrl('b1', 3)).toMatch(/^https?:\/\/[^/]+\/api\/books\/b1\/pages\/3$/)
    expect(reader.pageThumbUrl(12, 1)).toMatch(/^https?:\/\/[^/]+\/api\/books\/12\/pages\/1\/thumb$/)
  })
})

describe('upload progress', () => {
  /** Sends the given progress events before answering. */
  function uploadWith(events: UploadProgressEvent[]) {
    return fakeHttp((config) => {
      for (const event of events) config.onUploadProgress?.(event)
      return { data: { page_count: 3 } }
    })
  }

  it('reports whole percentages capped at 100', async () => {
    uploadWith([
      { loaded: 1, total: 3 },
      { loaded: 2, total: 3 },
      { loaded: 4, total: 3 },
    ])
    const seen: Array<number | undefined> = []
    await expect(admin.uploadPdf('b1', new Blob(['%PDF']), (p) => seen.push(p))).resolves.toEqual({
      page_count: 3,
    })
    expect(seen).toEqual([33, 67, 100])
  })

  it('without a known total, the PDF upload reports an empty percentage and the cover nothing', async () => {
    uploadWith([{ loaded: 0 }, { loaded: 500 }])
    const pdf = vi.fn()
    await admin.uploadPdf('b1', new Blob(['%PDF']), pdf)
    expect(pdf.mock.calls).toEqual([[undefined]])

    const cover = vi.fn()
    await admin.uploadCover('b1', new Blob(['jpg']), cover)
    expect(cover).not.toHaveBeenCalled()
  })
})
