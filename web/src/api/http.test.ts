import { afterEach, describe, expect, it, vi } from 'vitest'
import { apiClient, connectSession, replaceTransport } from './client'
import { fetchTransport, isCancelled, requestAddress, type ApiError, type ApiRequest } from './http'

const BASE = 'http://127.0.0.1:8787/api'

function aRequest(fields: Partial<ApiRequest> = {}): ApiRequest {
  return { method: 'GET', url: '/books', baseURL: BASE, headers: new Headers(), ...fields }
}

/** A stand-in for `fetch` answering every call with `status` and `body`; it records what was sent. */
function stubFetch(status = 200, body = '', headers: Record<string, string> = {}) {
  const fetch = vi.fn<typeof globalThis.fetch>(async () => new Response(body || null, { status, headers }))
  vi.stubGlobal('fetch', fetch)
  return fetch
}

afterEach(() => {
  vi.unstubAllGlobals()
})

describe('request addresses', () => {
  it.each<[string, Partial<ApiRequest>, string]>([
    ['a path below the base', { url: '/books/7' }, `${BASE}/books/7`],
    ['a base ending in a slash', { url: 'books', baseURL: `${BASE}/` }, `${BASE}/books`],
    ['a full address', { url: 'http://cdn.test/list.json' }, 'http://cdn.test/list.json'],
    [
      'a query without absent values',
      { params: { page: 1, search: 'root canal', category_id: null, tag: undefined } },
      `${BASE}/books?page=1&search=root+canal`,
    ],
    [
      'a path that has a query already',
      { url: '/books?page=2', params: { limit: 5 } },
      `${BASE}/books?page=2&limit=5`,
    ],
    ['text that needs escaping', { params: { search: 'a&b=ج' } }, `${BASE}/books?search=a%26b%3D%D8%AC`],
  ])('%s', (_case, fields, address) => {
    expect(requestAddress(aRequest(fields))).toBe(address)
  })
})

describe('fetchTransport', () => {
  it('sends the method, the headers and a JSON body; form data goes as it is', async () => {
    const fetch = stubFetch()
    const headers = new Headers({ Authorization: 'Bearer t' })
    await fetchTransport(
      aRequest({ method: 'POST', url: '/cart/checkout', data: { book_ids: ['1'] }, headers }),
    )
    const form = new FormData()
    await fetchTransport(aRequest({ method: 'PUT', data: form }))
    const [[address, init], [, formInit]] = fetch.mock.calls
    expect(address).toBe(`${BASE}/cart/checkout`)
    expect(init).toMatchObject({ method: 'POST', headers, body: '{"book_ids":["1"]}' })
    expect(formInit).toMatchObject({ method: 'PUT', body: form })
  })

  it.each<[string, string, unknown]>([
    ['JSON', '{"detail":"Out of stock"}', { detail: 'Out of stock' }],
    ['text that is not JSON', 'Bad Gateway', 'Bad Gateway'],
    ['an empty body', '', ''],
  ])('hands back any status with its body read from %s', async (_case, body, data) => {
    stubFetch(502, body, { 'Retry-After': '5' })
    const answer = await fetchTransport(aRequest())
    expect(answer).toMatchObject({ status: 502, data })
    expect(answer.headers.get('retry-after')).toBe('5')
  })

  it('fails as a network failure without an answer, and as cancelled when stopped', async () => {
    vi.stubGlobal('fetch', vi.fn().mockRejectedValue(new TypeError('Failed to fetch')))
    const network = (await fetchTransport(aRequest()).catch((error) => error)) as ApiError
    expect([network.message, network.code, network.response, isCancelled(network)]).toEqual([
      'Network Error',
      'ERR_NETWORK',
      undefined,
      false,
    ])

    const controller = new AbortController()
    vi.stubGlobal(
      'fetch',
      vi.fn((_address: string, init: RequestInit) => {
        controller.abort()
        return Promise.reject(init.signal?.reason)
      }),
    )
    const stopped = await fetchTransport(aRequest({ signal: controller.signal })).catch((error) => error)
    expect(isCancelled(stopped)).toBe(true)
  })
})

describe('the client over fetch', () => {
  it.each<[string, () => Promise<{ data: unknown }>, string | null]>([
    ['a GET', () => apiClient.get('/books', { params: { page: 1 } }), null],
    ['a JSON body', () => apiClient.post('/auth/otp/request', { phone: '0912' }), 'application/json'],
    ['form data', () => apiClient.patch('/auth/me/avatar', new FormData()), null],
  ])('%s carries the client headers, and a JSON type only with a JSON body', async (_case, send, type) => {
    replaceTransport(null)
    connectSession({
      tokens: { accessToken: () => 'abc', refreshToken: () => null, renewed: () => {} },
      signOut: () => {},
      currentLocale: () => 'en',
      updateRequired: () => {},
    })
    const fetch = stubFetch(200, '{"ok":true}')
    expect((await send()).data).toEqual({ ok: true })
    const sent = fetch.mock.calls[0]![1]!.headers as Headers
    expect([sent.get('Authorization'), sent.get('Content-Type')]).toEqual(['Bearer abc', type])
    expect(sent.get('X-Quillmere-Client-Platform')).toBe('web')
    expect(sent.get('X-Quillmere-Client-Version')).toBeTruthy()
  })
})
