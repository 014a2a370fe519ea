import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { BUILD_VERSION } from '@/constants/build'
import { AHEAD_KEPT_MS, apiClient, connectSession, errorMessage, getAhead, getData } from './client'
import type { ApiRequest } from './http'
import { bodyOf, fakeHttp, type FakeAnswer } from './testing'
import type { TokenAnswer } from './types'

const pathOf = (config: ApiRequest) => config.url
const bearer = (config: ApiRequest) => config.headers.get('Authorization')

let assign: ReturnType<typeof vi.fn<(url: string | URL) => void>>

/** A session owner held in memory, as the auth store would be. */
function connectFakeSession() {
  const session = {
    access: null as string | null,
    refresh: null as string | null,
    signOuts: 0,
    locale: 'en',
    updateRequired: vi.fn<(detail: object, locale: string) => void>(),
  }
  connectSession({
    tokens: {
      accessToken: () => session.access,
      refreshToken: () => session.refresh,
      renewed: (answer: TokenAnswer) => {
        session.access = answer.access_token
        if (answer.refresh_token) session.refresh = answer.refresh_token
      },
    },
    signOut: () => {
      session.access = null
      session.refresh = null
      session.signOuts += 1
    },
    currentLocale: () => session.locale,
    updateRequired: (detail, locale) => session.updateRequired(detail, locale),
  })
  return session
}

let session: ReturnType<typeof connectFakeSession>

beforeEach(() => {
  session = connectFakeSession()
  window.history.replaceState(null, '', '/books')
  assign = vi.fn<(url: string | URL) => void>()
  vi.spyOn(window.location, 'assign').mockImplementation(assign)
})

afterEach(() => {
  vi.restoreAllMocks()
})

function signIn(access = 'old-access', refresh: string | null = 'refresh-1') {
  session.access = access
  session.refresh = refresh
}

function expectSignedOut() {
  expect(session.signOuts).toBeGreaterThan(0)
  expect(session.access).toBeNull()
  expect(session.refresh).toBeNull()
}

/** Protected paths accept only the current token; the refresh answers with `refreshAnswer`. */
function serviceWith(refreshAnswer: () => FakeAnswer) {
  return fakeHttp((config) => {
    if (pathOf(config) === '/auth/refresh') return refreshAnswer()
    return bearer(config) === 'Bearer new-access'
      ? { data: { path: pathOf(config) } }
      : { status: 401, data: { detail: 'Token expired' } }
  })
}

describe('request headers', () => {
  it('sends the token and both client headers', async () => {
    signIn('abc')
    const http = fakeHttp(() => ({ data: {} }))
    await apiClient.get('/books')
    const config = http.mock.calls[0]![0]
    expect(bearer(config)).toBe('Bearer abc')
    expect(config.headers.get('X-Quillmere-Client-Platform')).toBe('web')
    expect(config.headers.get('X-Quillmere-Client-Version')).toBe(BUILD_VERSION)
    expect(config.baseURL).toMatch(/\/api$/)
  })

  it('sends no Authorization without a stored token, but still both client headers', async () => {
    const http = fakeHttp(() => ({ data: {} }))
    await apiClient.post('/auth/otp/request', { channel: 'phone', phone: '0912' })
    const config = http.mock.calls[0]![0]
    expect(config.headers.has('Authorization')).toBe(false)
    expect(config.headers.get('X-Quillmere-Client-Platform')).toBe('web')
    expect(config.headers.get('X-Quillmere-Client-Version')).toBe(BUILD_VERSION)
    expect(config.headers.get('Content-Type')).toBe('application/json')
    expect(bodyOf(config)).toEqual({ channel: 'phone', phone: '0912' })
  })

  it('leaves the content type of form data to the HTTP layer', async () => {
    const http = fakeHttp(() => ({ data: {} }))
    const form = new FormData()
    form.append('file', new Blob(['%PDF']), 'book.pdf')
    await apiClient.post('/admin/books/1/upload-pdf', form, {
      headers: { 'content-type': 'application/json' },
    })
    const config = http.mock.calls[0]![0]
    expect(config.data).toBe(form)
    expect(config.headers.get('Content-Type') ?? '').not.toContain('application/json')
  })
})

describe('token refresh on 401', () => {
  it('three concurrent 401s make one refresh and three repeats', async () => {
    signIn()
    let refreshes = 0
    const http = serviceWith(() => {
      refreshes += 1
      return { data: { access_token: 'new-access', refresh_token: 'refresh-2' } }
    })
    const answers = await Promise.all(
      ['/books/1', '/wallet/balance', '/cart/checkout'].map((p) => apiClient.get(p)),
    )
    expect(answers.map((a) => a.data.path)).toEqual(['/books/1', '/wallet/balance', '/cart/checkout'])
    expect(refreshes).toBe(1)
    expect(http).toHaveBeenCalledTimes(7)
    const refreshCall = http.mock.calls.find(([c]) => pathOf(c) === '/auth/refresh')![0]
    expect(bodyOf(refreshCall)).toEqual({ refresh_token: 'refresh-1' })
    expect(session.access).toBe('new-access')
    expect(session.refresh).toBe('refresh-2')
  })

  it('keeps the refresh token when the answer carries none, and refreshes afresh next time', async () => {
    signIn()
    let refreshes = 0
    serviceWith(() => {
      refreshes += 1
      return { data: { access_token: 'new-access' } }
    })
    await apiClient.get('/books/1')
    session.access = 'stale-again'
    await apiClient.get('/books/2')
    expect(refreshes).toBe(2)
    expect(session.refresh).toBe('refresh-1')
  })

  it('sends each rotated refresh token once, and the renewed access token on the next request', async () => {
    signIn()
    let rotation = 1
    const http = fakeHttp((config) => {
      if (pathOf(config) === '/auth/refresh') {
        const sent = (bodyOf(config) as { refresh_token: string }).refresh_token
        if (sent !== `refresh-${rotation}`) return { status: 401, data: { detail: 'Refresh token reused' } }
        rotation += 1
        return { data: { access_token: `access-${rotation}`, refresh_token: `refresh-${rotation}` } }
      }
      return bearer(config) === `Bearer access-${rotation}` ? { data: {} } : { status: 401 }
    })
    await apiClient.get('/books/1')
    session.access = 'expired'
    await apiClient.get('/books/2')
    await apiClient.get('/books/3')
    const sent = http.mock.calls.filter(([c]) => pathOf(c) === '/auth/refresh').map(([c]) => bodyOf(c))
    expect(sent).toEqual([{ refresh_token: 'refresh-1' }, { refresh_token: 'refresh-2' }])
    expect(bearer(http.mock.calls.at(-1)![0])).toBe('Bearer access-3')
    expect(session.signOuts).toBe(0)
  })

  it('a second 401 on the repeat reaches the caller', async () => {
    signIn()
    let refreshes = 0
    fakeHttp((config) => {
      if (pathOf(config) === '/auth/refresh') {
        refreshes += 1
        return { data: { access_token: 'new-access' } }
      }
      return { status: 401, data: { detail: 'Still no' } }
    })
    await expect(apiClient.get('/books/1')).rejects.toMatchObject({ response: { status: 401 } })
    expect(refreshes).toBe(1)
    expect(session.access).toBe('new-access')
    expect(assign).not.toHaveBeenCalled()
  })

  it.each([
    ['the refresh answers 401', () => ({ status: 401, data: { detail: 'Invalid refresh token' } })],
    ['the refresh answer has no access_token', () => ({ data: { token_type: 'bearer' } })],
    ['the refresh fails on the network', () => ({ networkError: true })],
  ])('forces a sign-out when %s; every waiting request fails with its own error', async (_name, answer) => {
    signIn()
    const http = serviceWith(answer)
    const outcomes = await Promise.allSettled([apiClient.get('/books/1'), apiClient.get('/wallet/balance')])
    expect(outcomes.map((o) => o.status === 'rejected' && o.reason.config.url)).toEqual([
      '/books/1',
      '/wallet/balance',
    ])
    expect(outcomes.map((o) => o.status === 'rejected' && o.reason.response?.status)).toEqual([401, 401])
    expect(http.mock.calls.filter(([c]) => pathOf(c) === '/auth/refresh')).toHaveLength(1)
    expectSignedOut()
    expect(assign).toHaveBeenCalledWith('/login')
  })

  it('clears the tokens without navigating when already on the sign-in page', async () => {
    window.history.replaceState(null, '', '/login?redirect=/books')
    signIn()
    serviceWith(() => ({ status: 401 }))
    await expect(apiClient.get('/books/1')).rejects.toBeTruthy()
    expectSignedOut()
    expect(assign).not.toHaveBeenCalled()
  })

  it('without a refresh token, a 401 from /auth/me signs out and any other path just fails', async () => {
    signIn('stale', null)
    fakeHttp(() => ({ status: 401 }))
    await expect(apiClient.get('/books/1')).rejects.toMatchObject({ response: { status: 401 } })
    expect(session.access).toBe('stale')
    expect(session.signOuts).toBe(0)

    await expect(apiClient.post('/auth/me/avatar', new FormData())).rejects.toBeTruthy()
    expectSignedOut()
    expect(assign).toHaveBeenCalledWith('/login')
  })

  it.each(['/auth/otp/verify', '/auth/login', '/auth/register', '/auth/otp/request'])(
    '%s never refreshes and keeps the session',
    async (path) => {
      signIn()
      const http = fakeHttp(() => ({ status: 401, data: { detail: 'Wrong code' } }))
      await expect(apiClient.post(path, {})).rejects.toMatchObject({ response: { status: 401 } })
      expect(http).toHaveBeenCalledTimes(1)
      expect(session.refresh).toBe('refresh-1')
      expect(session.signOuts).toBe(0)
      expect(assign).not.toHaveBeenCalled()
    },
  )

  it('a 401 from a refresh made outside the shared flight signs out', async () => {
    signIn()
    const http = fakeHttp(() => ({ status: 401 }))
    await expect(apiClient.post('/auth/refresh', { refresh_token: 'refresh-1' })).rejects.toBeTruthy()
    expect(http).toHaveBeenCalledTimes(1)
    expectSignedOut()
  })

  it('treats paths that only look like auth endpoints as ordinary ones', async () => {
    signIn()
    const http = serviceWith(() => ({ data: { access_token: 'new-access' } }))
    await expect(apiClient.get('/auth/options')).resolves.toBeTruthy()
    await expect(apiClient.get('/auth/loginhistory')).resolves.toBeTruthy()
    expect(http.mock.calls.filter(([c]) => pathOf(c) === '/auth/refresh')).toHaveLength(1)
  })

  it('passes network failures through without refreshing', async () => {
    signIn()
    const http = fakeHttp(() => ({ networkError: true }))
    await expect(apiClient.get('/books')).rejects.toMatchObject({ message: 'Network Error' })
    expect(http).toHaveBeenCalledTimes(1)
    expect(session.access).toBe('old-access')
  })
})

describe('requests sent ahead', () => {
  // Each test asks for its own path, so nothing one leaves unclaimed reaches another.
  const request = (url: string, page = 1) => ({ url, params: { page, limit: 100 } })
  const answering = () =>
    fakeHttp((config) => ({
      data: { path: pathOf(config), params: config.params, token: bearer(config) ?? null },
    }))

  it('hands a request sent ahead to the first matching call only, whatever the order of its query', async () => {
    const adapter = answering()
    getAhead(request('/first'))
    getAhead(request('/first'))
    const taken = await getData({ url: '/first', params: { limit: 100, page: 1 } })
    expect(taken).toEqual({ path: '/first', params: { page: 1, limit: 100 }, token: null })
    expect(adapter).toHaveBeenCalledTimes(1)
    await getData(request('/first'))
    expect(adapter).toHaveBeenCalledTimes(2)
  })

  it.each([
    ['another query', '/query', () => request('/query', 2)],
    ['another session', '/session', () => (signIn('other-access'), request('/session'))],
  ])('asks again for %s', async (_name, url, differently) => {
    const adapter = answering()
    getAhead(request(url))
    await getData(differently())
    expect(adapter).toHaveBeenCalledTimes(2)
  })

  it('hands a failure to the caller', async () => {
    fakeHttp(() => ({ status: 500 }))
    getAhead(request('/failing'))
    await expect(getData(request('/failing'))).rejects.toMatchObject({ response: { status: 500 } })
  })

  it('drops an answer nobody took in time', async () => {
    vi.useFakeTimers()
    try {
      const adapter = answering()
      getAhead(request('/late'))
      await vi.advanceTimersByTimeAsync(AHEAD_KEPT_MS)
      await getData(request('/late'))
      expect(adapter).toHaveBeenCalledTimes(2)
    } finally {
      vi.useRealTimers()
    }
  })
})

describe('update required', () => {
  const detail = {
    code: 'app_update_required',
    platform: 'windows',
    min_version: '0.4.0',
    message_fa: 'به‌روز کنید',
  }

  it('raises the forced dialog with the detail and the locale, and still fails', async () => {
    session.locale = 'fa'
    fakeHttp(() => ({ status: 403, data: { detail } }))
    await expect(apiClient.get('/books')).rejects.toMatchObject({ response: { status: 403 } })
    expect(session.updateRequired).toHaveBeenCalledWith(detail, 'fa')
  })

  it('passes "en" when the locale is empty, and a dialog failure never masks the request error', async () => {
    session.locale = ''
    vi.spyOn(console, 'error').mockImplementation(() => {})
    session.updateRequired.mockImplementation(() => {
      throw new Error('dialog broke')
    })
    fakeHttp(() => ({ status: 403, data: { detail } }))
    await expect(apiClient.get('/books')).rejects.toMatchObject({ response: { status: 403 } })
    expect(session.updateRequired).toHaveBeenCalledWith(detail, 'en')
    expect(console.error).toHaveBeenCalledWith('app update required modal failed', expect.any(Error))
  })

  it('treats a 403 with a text detail as an ordinary failure', async () => {
    fakeHttp(() => ({ status: 403, data: { detail: 'Not allowed' } }))
    await expect(apiClient.get('/admin/users')).rejects.toMatchObject({ response: { status: 403 } })
    expect(session.updateRequired).not.toHaveBeenCalled()
  })
})

describe('errorMessage', () => {
  const failure = (detail: unknown) => ({ response: { data: { detail } } })
  it.each([
    [failure('Out of stock'), 'Out of stock'],
    [failure([{ msg: 'title required' }, { msg: 'price < 0' }]), 'title required, price < 0'],
    [failure({ code: 'x', message: 'Explained' }), 'Explained'],
    [failure({ code: 'x' }), 'Fallback'],
    [failure(''), 'Fallback'],
    [new Error('Network Error'), 'Fallback'],
    [null, 'Fallback'],
  ])('%j gives %j', (error, expected) => {
    expect(errorMessage(error, 'Fallback')).toBe(expected)
  })
})
