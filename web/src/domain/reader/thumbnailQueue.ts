// The thumbnail queue: at most five downloads at a time, in the order given.
// Starting a queue stops the previous one after its current requests.
//   const queue = createThumbnailQueue((page) => thumbs.fetch(page))
//   queue.run(nearestFirst(currentPage, total))

export const THUMBNAIL_WORKERS = 5

/** Pages 1..total ordered by distance from `current` (clamped into range): c, c−1, c+1, c−2, c+2, … */
export function nearestFirst(current: number, total: number): number[] {
  if (total < 1) return []
  const centre = Math.min(Math.max(1, current), total)
  const pages = [centre]
  for (let distance = 1; pages.length < total; distance++) {
    if (centre - distance >= 1) pages.push(centre - distance)
    if (centre + distance <= total) pages.push(centre + distance)
  }
  return pages
}

export interface ThumbnailQueue {
  /** Fetch the distinct pages ≥ 1 of `pages`, in order; resolves when this queue ends. */
  run(pages: readonly number[]): Promise<void>
  stop(): void
}

export function createThumbnailQueue(fetchThumbnail: (page: number) => Promise<unknown>): ThumbnailQueue {
  let generation = 0

  return {
    async run(pages) {
      const list = [...new Set(pages.filter((page) => Number.isInteger(page) && page >= 1))]
      const mine = ++generation
      let next = 0
      const worker = async () => {
        while (mine === generation && next < list.length) {
          const page = list[next++]!
          await fetchThumbnail(page).catch(() => undefined)
        }
      }
      await Promise.all(Array.from({ length: Math.min(THUMBNAIL_WORKERS, list.length) }, worker))
    },
    stop() {
      generation++
    },
  }
}
