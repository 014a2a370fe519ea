// A fake HTTP layer for tests: replaces the API client's transport with a
// handler that sees each prepared request and answers it, or with a fake
// service answering by "METHOD path".
//   const service = fakeService({
//     'GET /books': { data: { books: [], total: 0, page: 1, limit: 100 } },
//     'POST /cart/checkout': (request) => ({ status: 402, data: { detail: 'Insufficient balance' } }),
//   })
//   expect(service.calls).toEqual(['GET /books'])
import { AxiosError, AxiosHeaders, type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios'
import { vi, type Mock } from 'vitest'
import { apiClient } from './client'

export interface FakeAnswer {
  status?: number
  data?: unknown
  headers?: Record<string, string>
  /** Fail without any response, as a network failure does. */
  networkError?: boolean
}

export type FakeHandler = (config: InternalAxiosRequestConfig) => FakeAnswer | Promise<FakeAnswer>

/** Route the API client through `handler`; returns the mock recording each request's config. */
export function fakeHttp(handler: FakeHandler): Mock<AxiosAdapter> {
  const adapter = vi.fn<AxiosAdapter>(async (config) => {
    const answer = await handler(config)
    if (answer.networkError) throw new AxiosError('Network Error', AxiosError.ERR_NETWORK, config)
    const status = answer.status ?? 200
    const response = {
      data: answer.data ?? null,
      status,
      statusText: String(status),
      headers: new AxiosHeaders(answer.headers ?? {}),
      config,
    }
    if (status >= 200 && status < 300) return response
    throw new AxiosError(
      `Request failed with status code ${status}`,
      AxiosError.ERR_BAD_REQUEST,
      config,
      null,
      response,
    )
  })
  apiClient.defaults.adapter = adapter
  return adapter
}

/** The JSON body a request carried. */
export function bodyOf(config: InternalAxiosRequestConfig): unknown {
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
  config: InternalAxiosRequestConfig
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
function sentBody(config: InternalAxiosRequestConfig): unknown {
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
    const call = `${(config.method ?? 'get').toUpperCase()} ${routedPath(config.url ?? '')}`
    const request = { call, params: config.params, body: sentBody(config), config }
    service.calls.push(call)
    service.requests.push(request)
    const answer = routes[call]
    if (!answer) return { status: 404, data: { detail: `The fake service has no answer for ${call}` } }
    return typeof answer === 'function' ? answer(request) : answer
  })
  return service
}
