import { afterEach, describe, expect, it, vi } from 'vitest'
import { OBJECT_URL_LIFETIME_MS, saveTextFile } from './saveFile'

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('saving a text file in a browser', () => {
  it('downloads the text under its name through a temporary link and object URL', async () => {
    vi.useFakeTimers()
    const blobs: Blob[] = []
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      blobs.push(blob as Blob)
      return 'blob:export-1'
    })
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {})
    const clicked: { href: string; download: string; inDocument: boolean }[] = []
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ href: this.href, download: this.download, inDocument: document.body.contains(this) })
    })

    await saveTextFile('یادداشت‌های من.md', '# آناتومی\n', 'text/markdown')

    expect(clicked).toEqual([{ href: 'blob:export-1', download: 'یادداشت‌های من.md', inDocument: true }])
    expect(blobs[0].type).toBe('text/markdown;charset=utf-8')
    expect(await blobs[0].text()).toBe('# آناتومی\n')
    expect(document.querySelector('a[download]')).toBeNull()
    vi.advanceTimersByTime(OBJECT_URL_LIFETIME_MS - 1)
    expect(revoke).not.toHaveBeenCalled()
    vi.advanceTimersByTime(1)
    expect(revoke).toHaveBeenCalledWith('blob:export-1')
  })
})
