import { afterEach, describe, expect, it, vi } from 'vitest'
import { apiClient } from './client'
import { clientImageSession, fetchImage, type ImageSession } from './reader'
import { connectFakeSession, fakeHttp } from './testing'

const PAGE = 'http://127.0.0.1:8787/api/books/3/pages/1'

/** A service that answers images only for the token `valid`, recording the token of each request. */
function imageService(valid: string) {
  const sentTokens: (string | undefined)[] = []
  const fetch = vi.fn(async (_url: string, init: { headers: Record<string, string> }) => {
    sentTokens.push(init.headers.Authorization)
    return init.headers.Authorization === `Bearer ${valid}`
      ? new Response(new Blob(['jpeg']), { status: 200 })
      : new Response('', { status: 401 })
  })
  vi.stubGlobal('fetch', fetch)
  return { fetch, sentTokens }
}

function session(token: string | null, renew: () => Promise<string>) {
  const held = { token }
  const image: ImageSession = { accessToken: () => held.token, renew: vi.fn(renew) }
  return { held, image }
}

afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('page image requests', () => {
  it.each([
    ['with a token', 'abc', { 'X-Quillmere-Client-Platform': 'web', Authorization: 'Bearer abc' }],
    ['without a token', null, { 'X-Quillmere-Client-Platform': 'web' }],
  ])('send exactly the platform header and the bearer token %s', async (_case, token, headers) => {
    const fetch = vi.fn(async () => new Response(new Blob(['jpeg']), { status: 200 }))
    vi.stubGlobal('fetch', fetch)
    const answer = await fetchImage(PAGE, session(token, async () => 'unused').image)
    expect(answer.ok).toBe(true)
    expect(fetch).toHaveBeenCalledWith(PAGE, { headers })
  })

  it('a network failure has no status and renews nothing', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => Promise.reject(new TypeError('offline'))),
    )
    const { image } = session('abc', async () => 'new')
    expect(await fetchImage(PAGE, image)).toEqual({ ok: false, status: null })
    expect(image.renew).not.toHaveBeenCalled()
  })
})

describe('page image requests after the access token expired', () => {
  it('repeat a 401 once with the renewed token', async () => {
    const service = imageService('new')
    const { image } = session('old', async () => 'new')
    expect((await fetchImage(PAGE, image)).ok).toBe(true)
    expect(service.sentTokens).toEqual(['Bearer old', 'Bearer new'])
    expect(image.renew).toHaveBeenCalledTimes(1)
  })

  it.each([
    ['the repeat answers 401 again', async () => 'also-expired', 2],
    ['the token cannot be renewed', async () => Promise.reject(new Error('No refresh token')), 1],
  ])('fail as an ordinary 401 when %s, without a further try', async (_case, renew, requests) => {
    const service = imageService('never')
    const { image } = session('old', renew)
    expect(await fetchImage(PAGE, image)).toEqual({ ok: false, status: 401 })
    expect(image.renew).toHaveBeenCalledTimes(1)
    expect(service.fetch).toHaveBeenCalledTimes(requests)
  })

  it('take a token another request renewed meanwhile instead of refreshing again', async () => {
    const { image, held } = session('old', async () => 'newer')
    const sentTokens: (string | undefined)[] = []
    vi.stubGlobal(
      'fetch',
      vi.fn(async (_url: string, init: { headers: Record<string, string> }) => {
        sentTokens.push(init.headers.Authorization)
        // The API client renewed the token while this request was on its way.
        held.token = 'renewed-elsewhere'
        const ok = init.headers.Authorization === 'Bearer renewed-elsewhere'
        return new Response(ok ? new Blob(['jpeg']) : '', { status: ok ? 200 : 401 })
      }),
    )
    expect((await fetchImage(PAGE, image)).ok).toBe(true)
    expect(sentTokens).toEqual(['Bearer old', 'Bearer renewed-elsewhere'])
    expect(image.renew).not.toHaveBeenCalled()
  })

  it('join the API client’s one refresh when its calls and page requests meet a 401 together', async () => {
    const tokens = { access: 'old' as string | null, refresh: 'refresh-1' as string | null }
    connectFakeSession(tokens, () => {
      tokens.access = null
      tokens.refresh = null
    })
    const http = fakeHttp(async (config) => {
      if (config.url === '/auth/refresh') {
        // Slow enough that every 401 below arrives while it is in flight.
        await new Promise((resolve) => setTimeout(resolve, 10))
        return { data: { access_token: 'new', refresh_token: 'refresh-2' } }
      }
      return config.headers.get('Authorization') === 'Bearer new'
        ? { data: {} }
        : { status: 401, data: { detail: 'Token expired' } }
    })
    const service = imageService('new')
    const images = clientImageSession(() => tokens.access)

    const [book, page, thumb] = await Promise.all([
      apiClient.get('/books/3'),
      fetchImage(PAGE, images),
      fetchImage(`${PAGE}/thumb`, images),
    ])
    expect([book.status, page.ok, thumb.ok]).toEqual([200, true, true])
    expect(http.mock.calls.filter(([config]) => config.url === '/auth/refresh')).toHaveLength(1)
    expect(service.sentTokens.filter((token) => token === 'Bearer new')).toHaveLength(2)
    expect(tokens).toEqual({ access: 'new', refresh: 'refresh-2' })
  })
})
