import { flushPromises } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { mountScreen } from '@/testing/mount'
import { SITE_ORIGIN } from '@/constants/build'
import { installNativeHost, removeNativeHost } from '@/platform/testing'
import AppsDownloadView from './AppsDownloadView.vue'

const mountView = async () =>
  (await mountScreen(AppsDownloadView, { path: '/apps', attachTo: document.body })).wrapper

afterEach(() => {
  removeNativeHost()
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

describe('AppsDownloadView', () => {
  it.each([
    ['android', 'quillmere-android.apk', 'Download for Android'],
    ['windows', 'quillmere-windows-x64.exe', 'Download for Windows'],
    ['macos', 'quillmere-macos.dmg', 'Download for macOS'],
    ['linux', 'quillmere-linux-amd64.deb', 'Download for Linux'],
  ])('offers %s as %s under an absolute address', async (platform, filename, label) => {
    const link = (await mountView()).get(`[data-testid="apps-download-${platform}"]`)
    expect(link.attributes('href')).toBe(`${SITE_ORIGIN}/cdn/${filename}`)
    expect(link.attributes('download')).toBe(filename)
    expect(link.text()).toBe(label)
  })

  it('lets the browser follow the link outside the native host', async () => {
    const open = vi.spyOn(window, 'open')
    const event = new MouseEvent('click', { bubbles: true, cancelable: true })
    const wrapper = await mountView()
    wrapper.get('[data-testid="apps-download-windows"]').element.dispatchEvent(event)
    expect(event.defaultPrevented).toBe(false)
    expect(open).not.toHaveBeenCalled()
  })

  it('hands the address to the system browser inside the native host and stays on the screen', async () => {
    const invoke = installNativeHost()
    const event = new MouseEvent('click', { bubbles: true, cancelable: true })
    const wrapper = await mountView()
    wrapper.get('[data-testid="apps-download-linux"]').element.dispatchEvent(event)
    expect(event.defaultPrevented).toBe(true)
    await vi.waitFor(() =>
      expect(invoke).toHaveBeenCalledWith('open_url', {
        url: `${SITE_ORIGIN}/cdn/quillmere-linux-amd64.deb`,
      }),
    )
  })

  it('reports no failure on the screen when the system browser cannot be reached', async () => {
    installNativeHost(async () => {
      throw new Error('no browser')
    })
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const wrapper = await mountView()
    const before = wrapper.text()
    await wrapper.get('[data-testid="apps-download-macos"]').trigger('click')
    await vi.waitFor(() =>
      expect(warn).toHaveBeenCalledWith('apps: opening the download failed', expect.any(Error)),
    )
    await flushPromises()
    expect(wrapper.text()).toBe(before)
  })
})
