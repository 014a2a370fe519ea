import { afterEach, describe, expect, it, vi } from 'vitest'
import { compressCover, needsReencoding } from './coverCompression'

const KiB = 1024

function fileOf(name: string, type: string, size: number): File {
  const file = new File(['x'], name, { type })
  Object.defineProperty(file, 'size', { value: size })
  return file
}

/** A browser that decodes any image as `width` × `height` and encodes JPEG. */
function decodingBrowser(width: number, height: number) {
  const drawn: number[][] = []
  vi.stubGlobal(
    'createImageBitmap',
    vi.fn(async () => ({ width, height, close: () => {} })),
  )
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({
    drawImage: (_image: unknown, _x: number, _y: number, w: number, h: number) => drawn.push([w, h]),
  } as never)
  vi.spyOn(HTMLCanvasElement.prototype, 'toBlob').mockImplementation((done, type) =>
    done(new Blob(['jpeg'], { type: type ?? '' })),
  )
  return drawn
}

afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('cover re-encoding', () => {
  it.each([
    ['a small JPEG', 'image/jpeg', 300 * KiB, false],
    ['a small PNG', 'image/png', 300 * KiB, false],
    ['a small WebP', 'image/webp', 10 * KiB, false],
    ['a small GIF the service refuses', 'image/gif', 20 * KiB, true],
    ['a small BMP the service refuses', 'image/bmp', 20 * KiB, true],
    ['a large PNG', 'image/png', 400 * KiB, true],
    ['a file that is no image', 'application/pdf', 2_000 * KiB, false],
  ])('%s: %s', (_case, type, size, expected) => {
    expect(needsReencoding({ type, size })).toBe(expected)
  })

  it('turns a small GIF into a JPEG of the same base name, at its own size', async () => {
    const drawn = decodingBrowser(300, 450)
    const cover = await compressCover(fileOf('kit.cover.gif', 'image/gif', 20 * KiB))
    expect([cover.name, cover.type]).toEqual(['kit.cover.jpg', 'image/jpeg'])
    expect(drawn).toEqual([[300, 450]])
  })

  it('narrows a large cover to 1400 pixels wide', async () => {
    const drawn = decodingBrowser(3000, 4500)
    const cover = await compressCover(fileOf('atlas.png', 'image/png', 2_000 * KiB))
    expect(cover.name).toBe('atlas.jpg')
    expect(drawn).toEqual([[1400, 2100]])
  })

  it('sends the file as chosen when it cannot be decoded', async () => {
    vi.stubGlobal(
      'createImageBitmap',
      vi.fn(async () => Promise.reject(new Error('bad image'))),
    )
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const chosen = fileOf('odd.bmp', 'image/bmp', 5 * KiB)
    expect(await compressCover(chosen)).toBe(chosen)
  })
})
