import { flushPromises } from '@vue/test-utils'
import { effectScope } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { ImageAnswer, PageWidth } from '@/api/reader'
import { setI18nLocale } from '@/plugins/i18n'
import { aBook } from '@/testing/records'
import { createReaderState } from './readerState'
import { usePagePipeline } from './usePagePipeline'

/** A download whose answer the test gives when it wants. */
interface Download {
  kind: 'page' | 'thumb'
  page: number
  width: number | undefined
  answer(result?: ImageAnswer): Promise<void>
}

function setUp({ entitled = true, pageCount = 20, preview = 0, holdDecodes = false } = {}) {
  const downloads: Download[] = []
  const made: string[] = []
  const revoked: string[] = []
  const decoded: string[] = []
  /** Decodes held back until the test finishes them (with `holdDecodes`). */
  const heldDecodes = new Map<string, () => void>()
  const state = createReaderState('12')
  state.book.value = aBook({ id: 12, page_count: pageCount, preview_pages: preview })
  state.pageCount.value = pageCount
  state.entitled.value = entitled
  const scope = effectScope()
  const pipeline = scope.run(() =>
    usePagePipeline(state, {
      tokenHeld: () => true,
      download: (kind, page, width) =>
        new Promise<ImageAnswer>((resolve) => {
          downloads.push({
            kind,
            page,
            width,
            answer: async (result = { ok: true, bytes: new Blob([`page ${page}`]) }) => {
              resolve(result)
              await flushPromises()
            },
          })
        }),
      decode: (url) => {
        decoded.push(url)
        if (!holdDecodes) return Promise.resolve()
        return new Promise<void>((resolve) => heldDecodes.set(url, resolve))
      },
      now: () => performance.now(),
      urls: {
        create: () => {
          made.push(`blob:${made.length + 1}`)
          return made[made.length - 1]!
        },
        revoke: (url) => revoked.push(url),
      },
    }),
  )!
  const downloadOf = (page: number, width = 1240) =>
    downloads.find((entry) => entry.kind === 'page' && entry.page === page && entry.width === width)!
  const urlOf = (page: number, width: PageWidth = 1240) => pipeline.pages.url({ page, width })
  async function finishDecode(url: string | undefined) {
    heldDecodes.get(url!)!()
    await flushPromises()
  }
  /** Put page `page` on screen as if it had been opened there. */
  async function showPage(page: number) {
    state.currentPage.value = page
    const cached = pipeline.pages.fetch({ page, width: state.pageWidth.value })
    await downloadOf(page, state.pageWidth.value).answer()
    await cached
    state.imageShown.value = true
    state.loading.value = false
  }
  return {
    state,
    pipeline,
    downloads,
    downloadOf,
    urlOf,
    finishDecode,
    made,
    revoked,
    decoded,
    scope,
    showPage,
  }
}

beforeEach(() => {
  setI18nLocale('en')
  vi.stubGlobal('requestAnimationFrame', (run: () => void) => setTimeout(run, 0))
})
afterEach(() => vi.unstubAllGlobals())

describe('page pipeline', () => {
  it('two concurrent requests for one page make one download and share its answer', async () => {
    const { pipeline, downloads, downloadOf } = setUp()
    const first = pipeline.fetchPage(4)
    const second = pipeline.fetchPage(4)
    expect(downloads.filter((entry) => entry.page === 4)).toHaveLength(1)
    await downloadOf(4).answer()
    expect(await Promise.all([first, second])).toEqual([true, true])
    expect(await pipeline.fetchPage(4)).toBe(true)
    expect(downloads).toHaveLength(1)
  })

  it('refuses pages outside the readable range without a request', async () => {
    const { pipeline, downloads } = setUp({ entitled: false, pageCount: 40, preview: 5 })
    expect(await pipeline.fetchPage(6)).toBe(false)
    expect(await pipeline.fetchPage(0)).toBe(false)
    expect(downloads).toHaveLength(0)
  })

  it('pressing next twice during a download ignores the second press', async () => {
    const { state, pipeline, downloads, downloadOf, showPage } = setUp()
    await showPage(7)
    pipeline.nextPage()
    expect(state.backgroundLoad.value).toBe(true)
    pipeline.nextPage()
    expect(downloads.filter((entry) => entry.page === 9)).toHaveLength(0)
    await downloadOf(8).answer()
    expect(state.currentPage.value).toBe(8)
    expect(state.backgroundLoad.value).toBe(false)
  })

  it('a thumbnail click during a download wins over it', async () => {
    const { state, pipeline, downloadOf, showPage } = setUp()
    await showPage(7)
    pipeline.nextPage()
    const chosen = pipeline.goToPage(15)
    await downloadOf(15).answer()
    await chosen
    expect(state.currentPage.value).toBe(15)
    await downloadOf(8).answer()
    expect(state.currentPage.value).toBe(15)
  })

  it('a stale page change that finishes late changes nothing', async () => {
    const { state, pipeline, downloadOf, showPage } = setUp()
    await showPage(3)
    void pipeline.goToPage(10)
    void pipeline.goToPage(11)
    await downloadOf(11).answer()
    expect(state.currentPage.value).toBe(11)
    state.error.value = null
    await downloadOf(10).answer({ ok: false, status: 500 })
    expect(state.currentPage.value).toBe(11)
    expect(state.error.value).toBeNull()
    expect(state.backgroundLoad.value).toBe(false)
  })

  it('neighbours are decoded ahead, so turning to one decodes nothing more', async () => {
    const { state, pipeline, downloadOf, urlOf, decoded, showPage } = setUp()
    await showPage(3)
    const change = pipeline.goToPage(4)
    await downloadOf(4).answer()
    await change
    for (const page of [5, 6, 2]) await downloadOf(page).answer()
    const url = (page: number) => urlOf(page)!
    expect(decoded).toEqual(expect.arrayContaining([url(4), url(5), url(6), url(2)]))
    await pipeline.goToPage(5)
    expect(state.currentPage.value).toBe(5)
    expect(decoded.filter((entry) => entry === url(5))).toHaveLength(1)
  })

  it('going back lands at the bottom, forward at the top', async () => {
    const { state, pipeline, downloadOf, showPage } = setUp()
    await showPage(10)
    pipeline.previousPage()
    expect(state.scrollTarget.value).toBe('bottom')
    expect(state.turnDirection.value).toBe('back')
    await downloadOf(9).answer()
    expect(state.currentPage.value).toBe(9)
  })

  it('a failed change with a page on screen leaves that page; with none it shows the error', async () => {
    const { state, pipeline, downloadOf, showPage } = setUp()
    await showPage(2)
    const change = pipeline.goToPage(5)
    await downloadOf(5).answer({ ok: false, status: 500 })
    await change
    expect([state.currentPage.value, state.error.value, state.backgroundLoad.value]).toEqual([2, null, false])

    state.imageShown.value = false
    const blind = pipeline.goToPage(6)
    expect(state.loading.value).toBe(true)
    await downloadOf(6).answer({ ok: false, status: null })
    await blind
    expect(state.error.value).toBe('Failed to load book')
    expect(state.loading.value).toBe(false)
  })

  it('a 403 while not entitled asks for the purchase, also on a prefetch', async () => {
    const { state, pipeline, downloadOf } = setUp({ entitled: false, pageCount: 40, preview: 5 })
    void pipeline.fetchPage(3)
    await downloadOf(3).answer({ ok: false, status: 403 })
    expect(state.purchaseRequired.value).toBe(true)
    expect(state.error.value).toBe('Purchase this book to continue reading.')
  })

  it('closing revokes every object URL it created and drops answers still on the way', async () => {
    const { pipeline, downloadOf, made, revoked, scope, showPage } = setUp()
    await showPage(1)
    void pipeline.fetchPage(2)
    await downloadOf(2).answer()
    void pipeline.thumbnails.fetch(1)
    const late = pipeline.fetchPage(6)
    await flushPromises()
    pipeline.close()
    scope.stop()
    expect(revoked.sort()).toEqual([...made].sort())
    expect(made.length).toBeGreaterThanOrEqual(2)
    await downloadOf(6).answer()
    expect(await late).toBe(false)
    expect(made).toHaveLength(revoked.length)
  })

  describe('page widths', () => {
    it('a new width keeps the softer image on screen until the sharper one is decoded', async () => {
      const { state, downloads, downloadOf, urlOf, finishDecode, showPage, pipeline } = setUp({
        holdDecodes: true,
      })
      await showPage(3)
      const soft = urlOf(3)
      expect(pipeline.currentImageSource.value).toBe(soft)

      state.pageWidth.value = 2480
      await flushPromises()
      await downloadOf(3, 2480).answer()
      expect(pipeline.currentImageSource.value).toBe(soft)
      await finishDecode(urlOf(3, 2480))
      expect(pipeline.currentImageSource.value).toBe(urlOf(3, 2480))
      expect(pipeline.currentImage.value?.width).toBe(2480)
      // The neighbours follow at the new width, each downloaded once.
      const neighbours = downloads.filter((entry) => entry.width === 2480 && entry.page !== 3)
      expect(neighbours.map((entry) => entry.page).sort()).toEqual([1, 2, 4, 5])
    })

    it('a wider image that fails to download leaves the page on screen without an error', async () => {
      const { state, pipeline, downloadOf, urlOf, showPage } = setUp()
      await showPage(3)
      state.pageWidth.value = 3720
      await flushPromises()
      await downloadOf(3, 3720).answer({ ok: false, status: 500 })
      expect(pipeline.currentImageSource.value).toBe(urlOf(3))
      expect([state.error.value, state.loading.value]).toEqual([null, false])
    })

    it('a turn to a page held only at another width shows it at once, then sharpens it', async () => {
      const { state, pipeline, downloads, downloadOf, urlOf, showPage } = setUp()
      await showPage(3)
      void pipeline.fetchPage(4)
      await downloadOf(4).answer()
      state.pageWidth.value = 1860
      await pipeline.goToPage(4)
      expect(state.currentPage.value).toBe(4)
      expect(pipeline.currentImageSource.value).toBe(urlOf(4))
      await downloadOf(4, 1860).answer()
      expect(pipeline.currentImageSource.value).toBe(urlOf(4, 1860))
      expect(downloads.filter((entry) => entry.page === 4)).toHaveLength(2)
    })
  })
})
