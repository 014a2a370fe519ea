import { afterEach, describe, expect, it, vi } from 'vitest'
import { OBJECT_URL_LIFETIME_MS, saveTextFile } from './saveFile'
import { installNativeHost, removeNativeHost } from './testing'

afterEach(() => {
  removeNativeHost()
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

describe('saving a text file in the desktop window', () => {
  /** Records downloads, so a test can tell that none was started. */
  function watchDownloads() {
    const create = vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:unexpected')
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {})
    return () => create.mock.calls.length + click.mock.calls.length
  }

  it.each([
    ['saved', null],
    ['cancelled', { cancelled: true }],
  ])('asks the host to save and resolves quietly when %s', async (_, answer) => {
    const downloads = watchDownloads()
    const invoke = installNativeHost(async () => answer)

    await expect(saveTextFile('یادداشت‌های من.md', '# آناتومی\n', 'text/markdown')).resolves.toBeUndefined()

    expect(invoke).toHaveBeenCalledExactlyOnceWith('save_text_file', {
      suggested_name: 'یادداشت‌های من.md',
      text: '# آناتومی\n',
      mime_type: 'text/markdown',
    })
    expect(downloads()).toBe(0)
  })

  it("rejects with the host's text when the save failed, and never falls back to a download", async () => {
    const downloads = watchDownloads()
    installNativeHost(async () => {
      throw 'could not save /home/sara/Notes.md: No space left on device'
    })

    const saving = saveTextFile('Notes.md', 'x', 'text/markdown')

    await expect(saving).rejects.toThrow(Error)
    await expect(saving).rejects.toThrow('could not save /home/sara/Notes.md: No space left on device')
    expect(downloads()).toBe(0)
  })
})
