// Images of one reader visit (pages at a width, or thumbnails), held as object
// URLs by key. Concurrent requests for one image share one download; an image
// is fetched at most once while it is held. With a byte budget, the images used
// longest ago are released once the held bytes exceed it, except those the
// owner says to keep (the pages on and around the screen). `releaseAll`
// revokes every URL it ever made.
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

export interface ImageCacheOptions<Item> {
  keyOf(item: Item): string
  /** False refuses the request outright (no token, no book, page out of range). */
  canFetch(item: Item): boolean
  download(item: Item): Promise<ImageAnswer>
  /** Told of every unsuccessful answer (status null for network failures). */
  onFailure?(item: Item, status: number | null): void
  urls?: ObjectUrls
  /** Bytes held before the least recently used images are released; unbounded without it. */
  maxBytes?: number
  /** Images never released to stay within the budget. */
  keep?(item: Item): boolean
  /** Told of every image released to stay within the budget. */
  onRelease?(item: Item): void
}

export interface ImageCache<Item> {
  has(item: Item): boolean
  url(item: Item): string | undefined
  /** Resolves true once the image is cached; false when refused or failed. */
  fetch(item: Item): Promise<boolean>
  /** Revoke every URL and forget everything; later answers are dropped. */
  releaseAll(): void
}

interface Held<Item> {
  item: Item
  bytes: number
}

export function createImageCache<Item>(options: ImageCacheOptions<Item>): ImageCache<Item> {
  const urls = options.urls ?? browserObjectUrls
  // Reactive, so whatever shows a cached URL updates when it arrives.
  const entries = reactive(new Map<string, string>())
  // Insertion order is the order of last use: the first entry was used longest ago.
  const held = new Map<string, Held<Item>>()
  const inFlight = new Map<string, Promise<boolean>>()
  let heldBytes = 0
  let released = false

  function touch(key: string) {
    const entry = held.get(key)
    if (!entry) return
    held.delete(key)
    held.set(key, entry)
  }

  function release(key: string, entry: Held<Item>) {
    const url = entries.get(key)
    if (url !== undefined) urls.revoke(url)
    entries.delete(key)
    heldBytes -= entry.bytes
    held.delete(key)
    options.onRelease?.(entry.item)
  }

  function keepWithinBudget(justAdded: string) {
    const budget = options.maxBytes
    if (budget === undefined) return
    for (const [key, entry] of held) {
      if (heldBytes <= budget) return
      if (key !== justAdded && !options.keep?.(entry.item)) release(key, entry)
    }
  }

  async function download(item: Item, key: string): Promise<boolean> {
    const answer = await options.download(item)
    if (!answer.ok) {
      options.onFailure?.(item, answer.status)
      return false
    }
    if (released) return false
    if (!entries.has(key)) {
      entries.set(key, urls.create(answer.bytes))
      held.set(key, { item, bytes: answer.bytes.size })
      heldBytes += answer.bytes.size
      keepWithinBudget(key)
    }
    return true
  }

  return {
    has: (item) => entries.has(options.keyOf(item)),
    url: (item) => entries.get(options.keyOf(item)),
    fetch(item) {
      if (released || !options.canFetch(item)) return Promise.resolve(false)
      const key = options.keyOf(item)
      if (entries.has(key)) {
        touch(key)
        return Promise.resolve(true)
      }
      const pending = inFlight.get(key)
      if (pending) return pending
      const request = download(item, key).finally(() => {
        if (inFlight.get(key) === request) inFlight.delete(key)
      })
      inFlight.set(key, request)
      return request
    },
    releaseAll() {
      released = true
      for (const url of entries.values()) urls.revoke(url)
      entries.clear()
      held.clear()
      heldBytes = 0
      inFlight.clear()
    },
  }
}
