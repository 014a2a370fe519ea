// Page images (or thumbnails) of one reader visit, held as object URLs by page
// key. Concurrent requests for one page share one download; a page is fetched
// at most once per visit; `releaseAll` revokes every URL it ever made.
//   const pages = createImageCache({ keyOf, canFetch, download, onFailure })
//   if (await pages.fetch(8)) img.src = pages.url(8)!
import { reactive } from 'vue'
import type { ImageAnswer } from '@/api/reader'

export interface ObjectUrls {
  create(bytes: Blob): string
  revoke(url: string): void
}

export const browserObjectUrls: ObjectUrls = {
  create: (bytes) => URL.createObjectURL(bytes),
  revoke: (url) => URL.revokeObjectURL(url),
}

export interface ImageCacheOptions {
  keyOf(page: number): string
  /** False refuses the request outright (no token, no book, page out of range). */
  canFetch(page: number): boolean
  download(page: number): Promise<ImageAnswer>
  /** Told of every unsuccessful answer (status null for network failures). */
  onFailure?(page: number, status: number | null): void
  urls?: ObjectUrls
}

export interface ImageCache {
  has(page: number): boolean
  url(page: number): string | undefined
  /** Resolves true once the page is cached; false when refused or failed. */
  fetch(page: number): Promise<boolean>
  /** Revoke every URL and forget everything; later answers are dropped. */
  releaseAll(): void
}

export function createImageCache(options: ImageCacheOptions): ImageCache {
  const urls = options.urls ?? browserObjectUrls
  // Reactive, so whatever shows a cached URL updates when it arrives.
  const entries = reactive(new Map<string, string>())
  const inFlight = new Map<string, Promise<boolean>>()
  let released = false

  async function download(page: number, key: string): Promise<boolean> {
    const answer = await options.download(page)
    if (!answer.ok) {
      options.onFailure?.(page, answer.status)
      return false
    }
    if (released) return false
    if (!entries.has(key)) entries.set(key, urls.create(answer.bytes))
    return true
  }

  return {
    has: (page) => entries.has(options.keyOf(page)),
    url: (page) => entries.get(options.keyOf(page)),
    fetch(page) {
      if (released || !options.canFetch(page)) return Promise.resolve(false)
      const key = options.keyOf(page)
      if (entries.has(key)) return Promise.resolve(true)
      const pending = inFlight.get(key)
      if (pending) return pending
      const request = download(page, key).finally(() => {
        if (inFlight.get(key) === request) inFlight.delete(key)
      })
      inFlight.set(key, request)
      return request
    },
    releaseAll() {
      released = true
      for (const url of entries.values()) urls.revoke(url)
      entries.clear()
      inFlight.clear()
    },
  }
}
