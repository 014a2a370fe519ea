import { describe, expect, it } from 'vitest'
import { createThumbnailQueue, nearestFirst } from './thumbnailQueue'

describe('nearestFirst', () => {
  it.each([
    [5, 9, [5, 4, 6, 3, 7, 2, 8, 1, 9]],
    [1, 4, [1, 2, 3, 4]],
    [4, 4, [4, 3, 2, 1]],
    [12, 3, [3, 2, 1]],
    [0, 3, [1, 2, 3]],
    [1, 0, []],
  ])('around page %i of %i', (current, total, expected) => {
    expect(nearestFirst(current, total)).toEqual(expected)
  })
})

function deferredFetcher() {
  const started: number[] = []
  const pending = new Map<number, () => void>()
  let running = 0
  let mostRunning = 0
  const fetch = (page: number) =>
    new Promise<void>((resolve) => {
      started.push(page)
      running++
      mostRunning = Math.max(mostRunning, running)
      pending.set(page, () => {
        running--
        pending.delete(page)
        resolve()
      })
    })
  const finishAll = async () => {
    while (pending.size) {
      for (const finish of [...pending.values()]) finish()
      await Promise.resolve()
      await Promise.resolve()
    }
  }
  return { fetch, started, pending, finishAll, mostRunning: () => mostRunning }
}

describe('thumbnail queue', () => {
  it('runs at most five at once, in list order, each distinct page once', async () => {
    const fetcher = deferredFetcher()
    const done = createThumbnailQueue(fetcher.fetch).run([3, 3, 0, 1, 2, 4, 5, 6, 7, 8, -2])
    expect(fetcher.started).toEqual([3, 1, 2, 4, 5])
    await fetcher.finishAll()
    await done
    expect(fetcher.started).toEqual([3, 1, 2, 4, 5, 6, 7, 8])
    expect(fetcher.mostRunning()).toBe(5)
  })

  it('a new queue stops the old one after its current requests', async () => {
    const fetcher = deferredFetcher()
    const queue = createThumbnailQueue(fetcher.fetch)
    void queue.run([1, 2, 3, 4, 5, 6, 7])
    void queue.run([20])
    await fetcher.finishAll()
    expect(fetcher.started).toEqual([1, 2, 3, 4, 5, 20])
  })

  it('keeps going past failed requests', async () => {
    const seen: number[] = []
    await createThumbnailQueue(async (page) => {
      seen.push(page)
      if (page === 1) throw new Error('offline')
    }).run([1, 2])
    expect(seen).toEqual([1, 2])
  })
})
