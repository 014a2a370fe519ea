// A fake HTTP layer for tests: replaces the API client's transport with a
// handler that sees each prepared request and answers it, or with a fake
// service answering by "METHOD path".
//   const service = fakeService({
//     'GET /books': { data: { books: [], total: 0, page: 1, limit: 100 } },
//     'POST /cart/checkout': (request) => ({ status: 402, data: { detail: 'Insufficient balance' } }),
//   })
//   expect(service.calls).toEqual(['GET /books'])
import { vi, type Mock } from 'vitest'
import { connectSession, replaceTransport } from './client'
import { ApiError, cancelFailure, networkFailure, type ApiRequest, type Transport } from './http'

export interface FakeAnswer {
  status?: number
  data?: unknown
  headers?: Record<string, string>
  /** Fail without any response, as a network failure does. */
  networkError?: boolean
}

export type FakeHandler = (config: ApiRequest) => FakeAnswer | Promise<FakeAnswer>

/** The handler's answer, unless the request's signal stops it first (as a real transport would). */
function untilCancelled(request: ApiRequest, answer: Promise<FakeAnswer>): Promise<FakeAnswer> {
  const { signal } = request
  if (!signal) return answer
  return new Promise((resolve, reject) => {
    const cancel = () => reject(cancelFailure(request))
    if (signal.aborted) return cancel()
    signal.addEventListener('abort', cancel, { once: true })
    answer.then(resolve, reject).finally(() => signal.removeEventListener('abort', cancel))
  })
}

/**
 * Route every request of the API client (uploads with progress included)
 * through `handler`; returns the mock recording each prepared request.
 */
export function fakeHttp(handler: FakeHandler): Mock<Transport> {
  const transport = vi.fn<Transport>(async (request) => {
    const answer = await untilCancelled(
      request,
      Promise.resolve().then(() => handler(request)),
    )
    if (answer.networkError) throw networkFailure(request)
    return {
      status: answer.status ?? 200,
      headers: new Headers(answer.headers ?? {}),
      data: answer.data ?? null,
    }
  })
  replaceTransport(transport)
  return transport
}

/** A failure as the client raises it for a refused request, for tests that mock an API module. */
export function httpFailure(
  status: number,
  data: unknown = {},
  headers: Record<string, string> = {},
): ApiError {
  const config: ApiRequest = { method: 'GET', url: '/', baseURL: '', headers: new Headers() }
  const response = { status, headers: new Headers(headers), data, config }
  return new ApiError(`Request failed with status code ${status}`, 'ERR_BAD_RESPONSE', config, response)
}

/** The JSON body a request carried. */
export function bodyOf(config: ApiRequest): unknown {
  return typeof config.data === 'string' ? JSON.parse(config.data) : config.data
}

/** One request the fake service saw. */
export interface ServiceRequest {
  /** "METHOD path", as the routes are keyed. */
  call: string
  /** The query parameters. */
  params: unknown
  /** The JSON body (or the form data) sent. */
  body: unknown
  config: ApiRequest
}

export type ServiceAnswer = FakeAnswer | ((request: ServiceRequest) => FakeAnswer | Promise<FakeAnswer>)

export interface FakeService {
  /** Every request as "METHOD path", in order. */
  calls: string[]
  /** Every request with its query and body, in order. */
  requests: ServiceRequest[]
}

/**
 * The path a request is routed by: below the API base as API modules write it,
 * or the whole path of a full address; never the query.
 */
function routedPath(url: string): string {
  return new URL(url, 'http://relative.invalid').pathname
}

/** The body of a request: parsed when it is JSON, else as sent. */
function sentBody(config: ApiRequest): unknown {
  try {
    return bodyOf(config)
  } catch {
    return config.data
  }
}

/**
 * Route the API client to a service answering each "METHOD path" in `routes`
 * (an answer, or a function of the request giving one). Anything else gets a
 * 404 naming the request, so an unexpected call shows in the test's failure.
 */
export function fakeService(routes: Record<string, ServiceAnswer>): FakeService {
  const service: FakeService = { calls: [], requests: [] }
  fakeHttp((config) => {
    const call = `${config.method} ${routedPath(config.url)}`
    const request = { call, params: config.params, body: sentBody(config), config }
    service.calls.push(call)
    service.requests.push(request)
    const answer = routes[call]
    if (!answer) return { status: 404, data: { detail: `The fake service has no answer for ${call}` } }
    return typeof answer === 'function' ? answer(request) : answer
  })
  return service
}

/** Tokens a test hands the client; a renewal writes the new pair back here. */
export interface FakeTokens {
  access: string | null
  refresh: string | null
}

/** Connects the client to `tokens` (in English, no update check); `signOut` runs on a forced sign-out. */
export function connectFakeSession(tokens: FakeTokens, signOut: () => void = () => {}): void {
  connectSession({
    tokens: {
      accessToken: () => tokens.access,
      refreshToken: () => tokens.refresh,
      renewed: (answer) => {
        tokens.access = answer.access_token
        tokens.refresh = answer.refresh_token ?? tokens.refresh
      },
    },
    signOut,
    currentLocale: () => 'en',
    updateRequired: () => {},
  })
}
