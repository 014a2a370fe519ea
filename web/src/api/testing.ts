// A fake HTTP layer for tests: replaces the API client's transport with a
// handler that sees each prepared request and answers it.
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
