import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { replaceTransport } from './client'
import { isCancelled, type UploadProgressEvent } from './http'
import { connectFakeSession } from './testing'
import { uploadWithProgress } from './uploadWithProgress'

/** An XMLHttpRequest stand-in: records what is sent; the test answers, reports progress or fails it. */
class FakeXhr {
  static sent: FakeXhr[] = []
  method = ''
  address = ''
  headers: Record<string, string> = {}
  body: unknown = null
  status = 0
  responseText = ''
  upload: { onprogress: ((event: ProgressEvent) => void) | null } = { onprogress: null }
  onload: (() => void) | null = null
  onerror: (() => void) | null = null
  onabort: (() => void) | null = null
  private answerHeaders = ''

  open(method: string, address: string) {
    this.method = method
    this.address = address
  }
  setRequestHeader(name: string, value: string) {
    this.headers[name.toLowerCase()] = value
  }
  send(body: unknown) {
    this.body = body
    FakeXhr.sent.push(this)
  }
  abort() {
    this.onabort?.()
  }
  getAllResponseHeaders() {
    return this.answerHeaders
  }
  progress(loaded: number, total?: number) {
    const event = { loaded, total: total ?? 0, lengthComputable: total !== undefined }
    this.upload.onprogress?.(event as ProgressEvent)
  }
  answer(status: number, body: unknown, headers = 'content-type: application/json\r\n') {
    this.status = status
    this.responseText = JSON.stringify(body)
    this.answerHeaders = headers
    this.onload?.()
  }
}

const tokens = { access: 'old' as string | null, refresh: 'refresh-1' as string | null, signOuts: 0 }

beforeEach(() => {
  FakeXhr.sent = []
  Object.assign(tokens, { access: 'old', refresh: 'refresh-1', signOuts: 0 })
  vi.stubGlobal('XMLHttpRequest', FakeXhr)
  replaceTransport(null)
  connectFakeSession(tokens, () => {
    tokens.signOuts += 1
  })
})

afterEach(() => {
  vi.unstubAllGlobals()
})

/** The `index`-th request once it has been sent. */
async function sentRequest(index: number): Promise<FakeXhr> {
  await vi.waitFor(() => expect(FakeXhr.sent.length).toBeGreaterThan(index))
  return FakeXhr.sent[index]!
}

describe('uploadWithProgress', () => {
  it('sends the file as multipart part "file" with the client headers, and reports the body going out', async () => {
    const seen: UploadProgressEvent[] = []
    const file = new File(['%PDF'], 'atlas.pdf')
    const upload = uploadWithProgress('/admin/books/7/upload-pdf', file, (event) => seen.push(event))
    const xhr = await sentRequest(0)
    xhr.progress(0)
    xhr.progress(2, 4)
    xhr.answer(200, { page_count: 3 })
    await expect(upload).resolves.toEqual({ page_count: 3 })
    expect([xhr.method, xhr.address]).toEqual(['POST', 'http://127.0.0.1:8787/api/admin/books/7/upload-pdf'])
    expect(xhr.headers).toMatchObject({ authorization: 'Bearer old', 'x-quillmere-client-platform': 'web' })
    expect(xhr.headers['content-type']).toBeUndefined()
    expect((xhr.body as FormData).get('file')).toBeInstanceOf(File)
    expect(seen).toEqual([
      { loaded: 0, total: undefined },
      { loaded: 2, total: 4 },
    ])
  })

  it('answers a 401 with the shared refresh and sends the file again with the new token', async () => {
    const fetch = vi.fn(async () => Response.json({ access_token: 'new', refresh_token: 'refresh-2' }))
    vi.stubGlobal('fetch', fetch)
    const upload = uploadWithProgress('/admin/books/7/upload-cover', new Blob(['jpg']), () => {})
    ;(await sentRequest(0)).answer(401, { detail: 'Token expired' })
    const repeat = await sentRequest(1)
    repeat.answer(200, { cover_image_url: '/media/7.jpg' })
    await expect(upload).resolves.toEqual({ cover_image_url: '/media/7.jpg' })
    expect(fetch).toHaveBeenCalledTimes(1)
    expect(repeat.headers.authorization).toBe('Bearer new')
    expect(tokens).toEqual({ access: 'new', refresh: 'refresh-2', signOuts: 0 })
  })

  it('fails as cancelled when its signal stops it', async () => {
    const controller = new AbortController()
    const upload = uploadWithProgress(
      '/admin/books/7/upload-pdf',
      new Blob(['%PDF']),
      () => {},
      controller.signal,
    )
    await sentRequest(0)
    controller.abort()
    expect(isCancelled(await upload.catch((error) => error))).toBe(true)
  })

  it('goes over fetch when nobody watches its progress', async () => {
    const fetch = vi.fn(async () => Response.json({ cover_image_url: '/media/k1.jpg' }))
    vi.stubGlobal('fetch', fetch)
    await expect(uploadWithProgress('/admin/packages/k1/upload-cover', new Blob(['jpg']))).resolves.toEqual({
      cover_image_url: '/media/k1.jpg',
    })
    expect(FakeXhr.sent).toHaveLength(0)
    expect(fetch).toHaveBeenCalledTimes(1)
  })
})
