// The bare HTTP layer under the API client: the prepared request, the answer,
// the failure that carries both, and the transport that sends a request with
// `fetch`. The client (client.ts) adds the session on top; transports only
// move bytes, so another one (XMLHttpRequest for upload progress) or a test
// fake can take the place of `fetch` without changing what callers see.
//   const answer = await fetchTransport(request)   // { status, headers, data }, whatever the status

export type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE'

/** Bytes of a request body sent so far; `total` only when the transport knows it. */
export interface UploadProgressEvent {
  loaded: number
  total?: number
}

/** A request as the client prepares it and as transports and test fakes see it. */
export interface ApiRequest {
  method: Method
  /** A path below `baseURL`, as the API modules write it, or a full address. */
  url: string
  baseURL: string
  /** Query parameters; absent (undefined or null) values are not sent. */
  params?: Record<string, unknown>
  /** The body: form data goes as multipart, anything else as JSON. */
  data?: unknown
  headers: Headers
  signal?: AbortSignal
  /** Reported by transports that can see the body go out (uploadWithProgress.ts). */
  onUploadProgress?: (event: UploadProgressEvent) => void
  /** How this request travels; `fetchTransport` when absent. */
  transport?: Transport
  /** A 401 on this request is final (set on the refresh call itself). */
  _skipAuthRefresh?: boolean
  /** The request has been repeated once after a refresh; a second 401 is final. */
  _retry?: boolean
}

/** What the service answered, whatever the status. */
export interface TransportAnswer {
  status: number
  headers: Headers
  data: unknown
}

/** A successful answer, with the request that got it. */
export interface ApiResponse<T = unknown> extends TransportAnswer {
  data: T
  config: ApiRequest
}

/** Sends one request; fails (with an `ApiError`) only when no answer came. */
export type Transport = (request: ApiRequest) => Promise<TransportAnswer>

/** Why a request failed: the service refused it, the network failed, or it was cancelled. */
export type FailureCode = 'ERR_BAD_RESPONSE' | 'ERR_NETWORK' | 'ERR_CANCELED'

/** A failed request: its configuration, and the service's answer when there was one. */
export class ApiError extends Error {
  readonly code: FailureCode
  readonly config: ApiRequest
  readonly response?: ApiResponse

  constructor(message: string, code: FailureCode, config: ApiRequest, response?: ApiResponse) {
    super(message)
    this.name = 'ApiError'
    this.code = code
    this.config = config
    this.response = response
  }
}

/** The failure of a request that got no answer. */
export function networkFailure(request: ApiRequest): ApiError {
  return new ApiError('Network Error', 'ERR_NETWORK', request)
}

/** The failure of a request stopped through its signal. */
export function cancelFailure(request: ApiRequest): ApiError {
  return new ApiError('canceled', 'ERR_CANCELED', request)
}

/** True when a request failed because it was cancelled. */
export function isCancelled(error: unknown): boolean {
  return error instanceof ApiError && error.code === 'ERR_CANCELED'
}

const FULL_ADDRESS = /^([a-z][a-z\d+\-.]*:)?\/\//i

/** The address a request goes to: the base joined with its path (unless it is a full address), and its query. */
export function requestAddress(request: ApiRequest): string {
  const { url, baseURL, params = {} } = request
  const address = FULL_ADDRESS.test(url) ? url : `${baseURL.replace(/\/+$/, '')}/${url.replace(/^\/+/, '')}`
  const query = new URLSearchParams()
  for (const [name, value] of Object.entries(params)) {
    if (value !== undefined && value !== null) query.append(name, String(value))
  }
  const text = query.toString()
  if (!text) return address
  return `${address}${address.includes('?') ? '&' : '?'}${text}`
}

/** True for bodies the HTTP layer sends as multipart. */
export function isFormData(body: unknown): body is FormData {
  return typeof FormData !== 'undefined' && body instanceof FormData
}

/** The body as it goes out: form data as it is, anything else as JSON text. */
export function encodeBody(body: unknown): BodyInit | undefined {
  if (body === undefined) return undefined
  if (isFormData(body) || typeof body === 'string') return body
  return JSON.stringify(body)
}

/** An answer's body: JSON when it parses, else the text as sent ("" when empty). */
export function decodeBody(text: string): unknown {
  if (!text) return text
  try {
    return JSON.parse(text)
  } catch {
    return text
  }
}

/** Sends a request with `fetch`; no time limit, only the caller's signal stops it. */
export const fetchTransport: Transport = async (request) => {
  if (request.signal?.aborted) throw cancelFailure(request)
  try {
    const response = await fetch(requestAddress(request), {
      method: request.method,
      headers: request.headers,
      body: encodeBody(request.data),
      signal: request.signal,
    })
    return { status: response.status, headers: response.headers, data: decodeBody(await response.text()) }
  } catch {
    throw request.signal?.aborted ? cancelFailure(request) : networkFailure(request)
  }
}
