// File uploads that show their progress. `fetch` cannot report how much of a
// body has gone out, so these requests travel by XMLHttpRequest; they still go
// through the one client, with its token, headers and shared refresh on 401.
// Only the console imports this module.
//   await uploadWithProgress('/admin/books/7/upload-pdf', file, ({ loaded, total }) => bar(loaded, total), signal)
import { apiClient } from './client'
import {
  cancelFailure,
  decodeBody,
  encodeBody,
  networkFailure,
  requestAddress,
  type Transport,
  type UploadProgressEvent,
} from './http'

function answerHeaders(raw: string): Headers {
  const headers = new Headers()
  for (const line of raw.split(/\r?\n/)) {
    const colon = line.indexOf(':')
    if (colon <= 0) continue
    try {
      headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim())
    } catch {
      // A header name the Headers class refuses is of no use here.
    }
  }
  return headers
}

/** Sends a request by XMLHttpRequest, reporting the body's progress; no time limit. */
export const xhrTransport: Transport = (request) =>
  new Promise((resolve, reject) => {
    const { signal } = request
    if (signal?.aborted) {
      reject(cancelFailure(request))
      return
    }
    const xhr = new XMLHttpRequest()
    const cancel = () => xhr.abort()
    const settle = () => signal?.removeEventListener('abort', cancel)
    xhr.open(request.method, requestAddress(request))
    request.headers.forEach((value, name) => xhr.setRequestHeader(name, value))
    xhr.upload.onprogress = (event) =>
      request.onUploadProgress?.({
        loaded: event.loaded,
        total: event.lengthComputable ? event.total : undefined,
      })
    xhr.onload = () => {
      settle()
      resolve({
        status: xhr.status,
        headers: answerHeaders(xhr.getAllResponseHeaders()),
        data: decodeBody(xhr.responseText),
      })
    }
    xhr.onerror = () => {
      settle()
      reject(networkFailure(request))
    }
    xhr.onabort = () => {
      settle()
      reject(cancelFailure(request))
    }
    signal?.addEventListener('abort', cancel)
    xhr.send((encodeBody(request.data) as XMLHttpRequestBodyInit | undefined) ?? null)
  })

/**
 * POST `file` as the multipart part "file". With `onProgress` it travels by
 * XMLHttpRequest and reports the body going out; without, by the client's
 * `fetch`. `signal` cancels it; nothing else limits its time.
 */
export async function uploadWithProgress<T>(
  path: string,
  file: Blob,
  onProgress?: (event: UploadProgressEvent) => void,
  signal?: AbortSignal,
): Promise<T> {
  const form = new FormData()
  form.append('file', file)
  const response = await apiClient.post<T>(path, form, {
    transport: onProgress ? xhrTransport : undefined,
    onUploadProgress: onProgress,
    signal,
  })
  return response.data
}
