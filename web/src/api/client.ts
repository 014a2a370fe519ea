// The one HTTP client for the REST service, on `fetch` (http.ts). It stamps
// every request with the bearer token and the client headers, answers a 401
// with one shared token refresh and a repeat, clears the session when the
// refresh is impossible, and raises the forced-update dialog when the service
// refuses an outdated client.
//
// The client knows no store: whoever owns the session (the auth store, wired at
// boot) hands it a `SessionLink` with the token source and the callbacks.
//
//   connectSession({ tokens, signOut, currentLocale, updateRequired })
//   const { data } = await apiClient.get('/books', { params: { page: 1 } })
//   getAhead({ url: '/books', params })   // later: await getData({ url: '/books', params })
import { API_BASE } from '@/constants/build'
import { getClientPlatform } from '@/platform'
import { getCurrentVersion } from '@/platform/appVersion'
import type { UpdateRequiredDetail } from '@/platform/appUpdate'
import { paths } from '@/router/paths'
import {
  ApiError,
  fetchTransport,
  isFormData,
  type ApiRequest,
  type ApiResponse,
  type Method,
  type Transport,
  type UploadProgressEvent,
} from './http'
import type { RefreshAnswer } from './types'

/** Where the client reads the tokens and where it hands renewed ones. */
export interface TokenSource {
  accessToken(): string | null
  refreshToken(): string | null
  /** Keep the tokens of a refresh answer (the service rotates the refresh token). */
  renewed(answer: RefreshAnswer): void
}

/** What the client needs from the rest of the interface. */
export interface SessionLink {
  tokens: TokenSource
  /** Forget the session (tokens and user); the client then loads the sign-in page. */
  signOut(): void
  /** The interface language, for the forced-update dialog. */
  currentLocale(): string
  /** Raise the forced-update dialog. */
  updateRequired(detail: UpdateRequiredDetail, locale: string): void
}

const NO_SESSION: SessionLink = {
  tokens: { accessToken: () => null, refreshToken: () => null, renewed: () => {} },
  signOut: () => {},
  currentLocale: () => 'en',
  updateRequired: () => {},
}

let session: SessionLink = NO_SESSION

/** Hand the client its session owner; called once at boot (and by tests). */
export function connectSession(link: SessionLink): void {
  session = link
}

export const PLATFORM_HEADER = 'X-Quillmere-Client-Platform'
export const VERSION_HEADER = 'X-Quillmere-Client-Version'

const AUTH_ENDPOINT = /\/auth\/(otp|login|register|refresh)(\/|$)/

/** What a call may add to its request. */
export interface RequestOptions {
  /** Query parameters; absent (undefined or null) values are not sent. */
  params?: Record<string, unknown>
  headers?: Record<string, string>
  /** Stops the request; it then fails as cancelled (`isCancelled`). */
  signal?: AbortSignal
  onUploadProgress?: (event: UploadProgressEvent) => void
  /** Another way to send this request, for what `fetch` cannot do (upload progress). */
  transport?: Transport
  _skipAuthRefresh?: boolean
}

// The answer's type is the one the calling API module declares in its signature.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
type DeclaredByCaller = any

let replacedTransport: Transport | null = null

/**
 * Send every request through `transport`, whatever its own would be; null
 * restores them. For tests (api/testing.ts) and the contract run.
 */
export function replaceTransport(transport: Transport | null): void {
  replacedTransport = transport
}

function request<T>(method: Method, url: string, data: unknown, options: RequestOptions = {}) {
  const { headers, ...rest } = options
  return send<T>({
    method,
    url,
    baseURL: apiClient.defaults.baseURL,
    data,
    headers: new Headers(headers),
    ...rest,
  })
}

/** The verbs on paths below the API base (or full addresses); each yields `{ status, headers, data }`. */
export const apiClient = {
  /** Where paths are resolved; the contract test points it at its own service. */
  defaults: { baseURL: API_BASE },
  get: <T = DeclaredByCaller>(url: string, options?: RequestOptions) =>
    request<T>('GET', url, undefined, options),
  delete: <T = DeclaredByCaller>(url: string, options?: RequestOptions) =>
    request<T>('DELETE', url, undefined, options),
  post: <T = DeclaredByCaller>(url: string, data?: unknown, options?: RequestOptions) =>
    request<T>('POST', url, data, options),
  put: <T = DeclaredByCaller>(url: string, data?: unknown, options?: RequestOptions) =>
    request<T>('PUT', url, data, options),
  patch: <T = DeclaredByCaller>(url: string, data?: unknown, options?: RequestOptions) =>
    request<T>('PATCH', url, data, options),
}

/** Stamp the headers every request carries, the repeat after a refresh included. */
function prepare(request: ApiRequest): void {
  const { headers } = request
  // The multipart type and its boundary must come from the HTTP layer.
  if (isFormData(request.data)) headers.delete('Content-Type')
  else if (request.data !== undefined && !headers.has('Content-Type'))
    headers.set('Content-Type', 'application/json')
  const token = session.tokens.accessToken()
  if (token) headers.set('Authorization', `Bearer ${token}`)
  headers.set(PLATFORM_HEADER, getClientPlatform())
  headers.set(VERSION_HEADER, getCurrentVersion())
}

async function send<T>(request: ApiRequest): Promise<ApiResponse<T>> {
  prepare(request)
  const transport = replacedTransport ?? request.transport ?? fetchTransport
  const answer = await transport(request)
  const response = { ...answer, config: request } as ApiResponse<T>
  if (answer.status >= 200 && answer.status < 300) return response
  const failure = new ApiError(
    `Request failed with status code ${answer.status}`,
    'ERR_BAD_RESPONSE',
    request,
    response,
  )
  return handleFailure(failure) as Promise<ApiResponse<T>>
}

let pendingRefresh: Promise<string> | null = null

/**
 * A new access token from the current refresh token. Every caller, the 401
 * handler and the auth store alike, shares the one request in flight, so a
 * refresh token is never sent again once the service has rotated it.
 */
export function renewAccessToken(): Promise<string> {
  if (pendingRefresh) return pendingRefresh
  const refreshToken = session.tokens.refreshToken()
  if (!refreshToken) return Promise.reject(new Error('No refresh token'))
  pendingRefresh = (async () => {
    const { data } = await apiClient.post<Partial<RefreshAnswer> | null>(
      '/auth/refresh',
      { refresh_token: refreshToken },
      { _skipAuthRefresh: true },
    )
    const accessToken = data?.access_token
    if (typeof accessToken !== 'string' || !accessToken)
      throw new Error('Refresh response missing access_token')
    session.tokens.renewed({ ...data, access_token: accessToken } as RefreshAnswer)
    return accessToken
  })().finally(() => {
    pendingRefresh = null
  })
  return pendingRefresh
}

/** A GET request: path below the API base and its query. */
export interface GetRequest {
  url: string
  params?: Record<string, unknown>
}

/** Answers started by `getAhead` and not yet taken, by request and session. */
const aheadAnswers = new Map<string, Promise<unknown>>()

/** How long an answer nobody took is kept: a screen that asks later than this gets a fresh one. */
export const AHEAD_KEPT_MS = 10_000

function aheadKey({ url, params = {} }: GetRequest): string {
  const query = Object.entries(params)
    .map(([name, value]): [string, string] => [name, String(value)])
    // Plain code-unit order: only a stable order is needed, not a collation.
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
  // The token is part of the key: an answer fetched for one session is never handed to another.
  return `${session.tokens.accessToken() ?? ''} ${url}?${new URLSearchParams(query)}`
}

/**
 * Send a GET now for a screen whose code is still loading; the screen's own
 * `getData` for the same request takes this answer (once) instead of asking again.
 */
export function getAhead(request: GetRequest): void {
  const key = aheadKey(request)
  if (aheadAnswers.has(key)) return
  const answer = apiClient.get(request.url, { params: request.params }).then((response) => response.data)
  aheadAnswers.set(key, answer)
  const expire = () =>
    setTimeout(() => {
      if (aheadAnswers.get(key) === answer) aheadAnswers.delete(key)
    }, AHEAD_KEPT_MS)
  // A failure is the taker's to handle; untaken, it is only dropped.
  answer.then(expire, expire)
}

/** The body of a GET answer: the one `getAhead` started for the same request, else a new request. */
export function getData<T>(request: GetRequest): Promise<T> {
  const key = aheadKey(request)
  const started = aheadAnswers.get(key)
  if (started) {
    aheadAnswers.delete(key)
    return started as Promise<T>
  }
  return apiClient.get<T>(request.url, { params: request.params }).then((response) => response.data)
}

/** Forget the session and load the sign-in page afresh (every store rebuilds from empty storage). */
function forceSignOut(): void {
  session.signOut()
  if (typeof window === 'undefined') return
  if (window.location.pathname.startsWith(paths.login)) return
  window.location.assign(paths.login)
}

function updateRequiredDetail(error: ApiError): UpdateRequiredDetail | null {
  const detail = errorDetail(error)
  const required =
    error.response?.status === 403 &&
    !!detail &&
    typeof detail === 'object' &&
    (detail as { code?: unknown }).code === 'app_update_required'
  return required ? (detail as UpdateRequiredDetail) : null
}

function requestPath(config: ApiRequest): string {
  return config.url.split('?')[0] ?? ''
}

async function handleFailure(error: ApiError): Promise<ApiResponse> {
  const config = error.config

  const updateRequired = updateRequiredDetail(error)
  if (updateRequired) {
    try {
      session.updateRequired(updateRequired, session.currentLocale() || 'en')
    } catch (dialogError) {
      console.error('app update required modal failed', dialogError)
    }
    throw error
  }

  if (error.response?.status !== 401 || config._skipAuthRefresh || config._retry) throw error

  const path = requestPath(config)
  if (AUTH_ENDPOINT.test(path)) {
    if (path.includes('/auth/refresh')) forceSignOut()
    throw error
  }

  if (!session.tokens.refreshToken()) {
    if (path.includes('/auth/me')) forceSignOut()
    throw error
  }

  config._retry = true
  let accessToken: string
  try {
    accessToken = await renewAccessToken()
  } catch {
    forceSignOut()
    throw error
  }
  config.headers.set('Authorization', `Bearer ${accessToken}`)
  return send(config)
}

/** The `detail` member of a failed response's body, if any. */
export function errorDetail(error: unknown): unknown {
  const data = (error as { response?: { data?: unknown } } | null)?.response?.data
  return data && typeof data === 'object' ? (data as { detail?: unknown }).detail : undefined
}

/** The status of a failed response, or undefined when there was no response. */
export function errorStatus(error: unknown): number | undefined {
  return (error as { response?: { status?: number } } | null)?.response?.status
}

/** A header of a failed response (any letter case), or null. */
export function errorHeader(error: unknown, name: string): string | null {
  const headers = (error as { response?: { headers?: unknown } } | null)?.response?.headers
  if (typeof Headers !== 'undefined' && headers instanceof Headers) return headers.get(name)
  if (!headers || typeof headers !== 'object') return null
  const wanted = name.toLowerCase()
  const value = Object.entries(headers).find(([key]) => key.toLowerCase() === wanted)?.[1]
  return value === undefined || value === null ? null : String(value)
}

/** The service's `detail` when it is a text, else null. */
export function detailText(error: unknown): string | null {
  const detail = errorDetail(error)
  return typeof detail === 'string' && detail ? detail : null
}

/**
 * A message for the user: the service's `detail` text; a validation list as
 * its `msg` texts joined by ", "; an object's `message`; else the fallback.
 */
export function errorMessage(error: unknown, fallback: string): string {
  const detail = errorDetail(error)
  if (typeof detail === 'string' && detail) return detail
  if (Array.isArray(detail)) {
    const parts = detail
      .map((entry) =>
        entry && typeof entry === 'object' && 'msg' in entry ? String(entry.msg) : String(entry),
      )
      .filter((part) => part)
    if (parts.length) return parts.join(', ')
  }
  if (detail && typeof detail === 'object') {
    const message = (detail as { message?: unknown }).message
    if (typeof message === 'string' && message) return message
  }
  return fallback
}
