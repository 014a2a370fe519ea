import { describe, expect, it } from 'vitest'
import { createImageCache } from './imageCache'

/** A cache of numbered images, `size` bytes each, answered at once; records what it made and revoked. */
function setUp({ maxBytes, keep }: { maxBytes: number; keep?: (item: number) => boolean }) {
  const revoked: string[] = []
  const released: number[] = []
  let downloads = 0
  const cache = createImageCache<number>({
    keyOf: (item) => String(item),
    canFetch: () => true,
    download: async (item) => {
      downloads++
      return { ok: true, bytes: new Blob(['x'.repeat(100)], { type: `image/${item}` }) }
    },
    urls: { create: (bytes) => `blob:${bytes.type}`, revoke: (url) => revoked.push(url) },
    maxBytes,
    keep,
    onRelease: (item) => released.push(item),
  })
  return { cache, revoked, released, downloads: () => downloads }
}

describe('image cache byte budget', () => {
  it('releases the images used longest ago, revoking their URLs, and fetches them again when asked', async () => {
    const { cache, revoked, released, downloads } = setUp({ maxBytes: 300 })
    for (const item of [1, 2, 3]) await cache.fetch(item)
    await cache.fetch(1) // used again: 2 is now the oldest
    await cache.fetch(4)
    expect(released).toEqual([2])
    expect(revoked).toEqual(['blob:image/2'])
    expect([1, 2, 3, 4].map((item) => cache.has(item))).toEqual([true, false, true, true])
    expect(await cache.fetch(2)).toBe(true)
    expect(downloads()).toBe(5)
  })

  it('never releases what the owner keeps, nor the image just added', async () => {
    const { cache, released } = setUp({ maxBytes: 150, keep: (item) => item <= 2 })
    for (const item of [1, 2, 3, 4]) await cache.fetch(item)
    expect(released).toEqual([3])
    expect([1, 2, 3, 4].map((item) => cache.has(item))).toEqual([true, true, false, true])
  })
})
