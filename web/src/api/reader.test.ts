import { afterEach, describe, expect, it, vi } from 'vitest'
import { fetchImage } from './reader'

afterEach(() => vi.unstubAllGlobals())

describe('page image requests', () => {
  it.each([
    ['with a token', 'abc', { 'X-Quillmere-Client-Platform': 'web', Authorization: 'Bearer abc' }],
    ['without a token', null, { 'X-Quillmere-Client-Platform': 'web' }],
  ])('send exactly the platform header and the bearer token %s', async (_case, token, headers) => {
    const fetch = vi.fn(async () => new Response(new Blob(['jpeg']), { status: 200 }))
    vi.stubGlobal('fetch', fetch)
    const answer = await fetchImage('http://127.0.0.1:8787/api/books/3/pages/1', token)
    expect(answer.ok).toBe(true)
    expect(fetch).toHaveBeenCalledWith('http://127.0.0.1:8787/api/books/3/pages/1', { headers })
  })

  it.each([
    ['a 401 is an ordinary failure', async () => new Response('', { status: 401 }), 401],
    ['a network failure has no status', async () => Promise.reject(new TypeError('offline')), null],
  ])('%s', async (_case, answer, status) => {
    vi.stubGlobal('fetch', vi.fn(answer))
    expect(await fetchImage('http://127.0.0.1:8787/api/books/3/pages/1', 'abc')).toEqual({
      ok: false,
      status,
    })
  })
})
