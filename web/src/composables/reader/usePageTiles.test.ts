import { flushPromises } from '@vue/test-utils'
import { effectScope } from 'vue'
import { afterEach, describe, expect, it } from 'vitest'
import type { ImageAnswer, PageTile } from '@/api/reader'
import { createReaderState } from './readerState'
import { TILE_DOWNLOADS_AT_ONCE, usePageTiles } from './usePageTiles'

/** An element whose screen rectangle the test moves (a scroll moves the page box). */
function placed(rect: { left: number; top: number; width: number; height: number }) {
  const element = document.createElement('div')
  element.getBoundingClientRect = () =>
    DOMRect.fromRect({ x: rect.left, y: rect.top, width: rect.width, height: rect.height })
  Object.defineProperty(element, 'clientWidth', { get: () => rect.width })
  Object.defineProperty(element, 'clientHeight', { get: () => rect.height })
  return { element, rect }
}

const scopes: ReturnType<typeof effectScope>[] = []
afterEach(() => scopes.splice(0).forEach((scope) => scope.stop()))

// A 1000 × 1414 page box at 300 % (3000 × 4242 on screen) in a 1280 × 900 view,
// cut at 7440: the view shows columns 0–3 and rows 0–2 (with the margin).
async function setUp() {
  const state = createReaderState('12')
  state.currentPage.value = 3
  state.fitSize.value = { w: 1000, h: 1414 }
  state.zoom.value = 300
  const scroller = placed({ left: 0, top: 0, width: 1280, height: 900 })
  const box = placed({ left: 0, top: 0, width: 3000, height: 4242 })
  state.pageScrollEl.value = scroller.element
  state.readerContainer.value = box.element
  const downloads: { tile: PageTile; answer(result?: ImageAnswer): Promise<void> }[] = []
  const scope = effectScope()
  scopes.push(scope)
  const tiles = scope.run(() =>
    usePageTiles(state, {
      canFetch: () => true,
      download: (tile) =>
        new Promise<ImageAnswer>((resolve) =>
          downloads.push({
            tile,
            answer: async (result = { ok: true, bytes: new Blob(['tile']) }) => {
              resolve(result)
              await flushPromises()
            },
          }),
        ),
      urls: { create: () => `blob:${Math.random()}`, revoke: () => {} },
    }),
  )!
  await flushPromises()
  /** Tiles of `page` asked for, in order, as "column,row". */
  const cells = (page = 3) =>
    downloads.filter(({ tile }) => tile.page === page).map(({ tile }) => `${tile.column},${tile.row}`)
  /** Scroll the page box so its top left corner sits at (-x, -y) of the view. */
  async function scrollTo(x: number, y: number) {
    box.rect.left = -x
    box.rect.top = -y
    scroller.element.dispatchEvent(new Event('scroll'))
    await flushPromises()
  }
  return { state, tiles, downloads, cells, scrollTo }
}

describe('page tiles', () => {
  it('asks for nothing while a whole page covers the box', async () => {
    const { downloads, tiles } = await setUp()
    expect(downloads).toEqual([])
    expect(tiles.shownOn(3)).toEqual([])
  })

  it('downloads the tiles in view a few at a time, nearest the middle first, and shows each once it is in', async () => {
    const { state, downloads, cells, tiles } = await setUp()
    state.tileWidth.value = 7440
    await flushPromises()
    expect(downloads).toHaveLength(TILE_DOWNLOADS_AT_ONCE)
    expect(downloads.every(({ tile }) => tile.page === 3 && tile.width === 7440)).toBe(true)
    // The middle of the view is at 1587 × 1116 px of the 7440 × 10520 page: tiles (1,1) and (1,0) are nearest.
    expect(cells().slice(0, 2)).toEqual(['1,1', '1,0'])

    await downloads[0]!.answer()
    expect(downloads).toHaveLength(TILE_DOWNLOADS_AT_ONCE + 1)
    const shown = tiles.shownOn(3)
    expect(shown).toHaveLength(1)
    expect(shown[0]).toMatchObject({ column: 1, row: 1, leftPercent: (1024 / 7440) * 100 })
    expect(tiles.shownOn(4)).toEqual([])

    for (let at = 1; at < downloads.length; at++) await downloads[at]!.answer()
    expect(new Set(cells())).toEqual(
      new Set(['0,0', '1,0', '2,0', '3,0', '0,1', '1,1', '2,1', '3,1', '0,2', '1,2', '2,2', '3,2']),
    )
    expect(tiles.shownOn(3)).toHaveLength(12)
    // Then what a turn would show: the next page's top and the previous page's bottom, same columns.
    const pages = downloads.map(({ tile }) => tile.page)
    const firstAhead = pages.findIndex((page) => page !== 3)
    expect(pages.slice(firstAhead).includes(3)).toBe(false)
    expect(new Set(cells(4))).toEqual(new Set(cells(3)))
    // The bottom 900 of 4242 px is rows 8 to 10 at 7440, and row 7 within the margin.
    expect(new Set(cells(2))).toEqual(
      new Set([7, 8, 9, 10].flatMap((row) => [0, 1, 2, 3].map((column) => `${column},${row}`))),
    )
  })

  it('skips tiles the view has left before their turn, does not ask again for a missing one, and turns onto tiles fetched ahead', async () => {
    const { state, downloads, cells, scrollTo, tiles } = await setUp()
    state.tileWidth.value = 7440
    await flushPromises()
    // Down to the bottom right corner before the first four are in.
    await scrollTo(3000 - 1280, 4242 - 900)
    for (let at = 0; at < downloads.length; at++) {
      const { tile } = downloads[at]!
      const missing = tile.column === 7 && tile.row === 10
      await downloads[at]!.answer(missing ? { ok: false, status: 404 } : undefined)
    }
    const rowsFetched = new Set(
      downloads
        .slice(TILE_DOWNLOADS_AT_ONCE)
        .filter(({ tile }) => tile.page === 3)
        .map(({ tile }) => tile.row),
    )
    expect([...rowsFetched].every((row) => row >= 7)).toBe(true)
    expect(cells()).toContain('7,10')

    const asked = cells().length
    await scrollTo(3000 - 1290, 4242 - 900)
    expect(cells()).toHaveLength(asked)

    // A turn to the next page: nothing is measured while it turns in (the view still shows
    // where the last page was left), then it lands at its top, whose tiles came ahead.
    const before = downloads.length
    state.turning.value = true
    state.currentPage.value = 4
    await flushPromises()
    expect(tiles.shownOn(4)).toEqual([])
    await scrollTo(3000 - 1280, 0)
    state.turning.value = false
    await flushPromises()
    expect(tiles.shownOn(4).map(({ row }) => row)).toContain(0)
    expect(downloads.slice(before).filter(({ tile }) => tile.page === 4)).toEqual([])
  })
})
