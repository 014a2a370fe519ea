import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { DISMISSED_VERSION_KEY, openUpdateDownload, type UpdateInfo } from '@/platform/appUpdate'
import { testGlobals } from '@/testing/mount'
import AppUpdateModal from './AppUpdateModal.vue'

vi.mock('@/platform/appUpdate', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/platform/appUpdate')>()),
  openUpdateDownload: vi.fn(),
}))

function updateInfo(overrides: Partial<UpdateInfo> = {}): UpdateInfo {
  return {
    platform: 'windows',
    currentVersion: '0.3.1',
    remoteVersion: '0.4.0',
    force: false,
    downloadUrl: 'http://127.0.0.1:8787/cdn/quillmere-windows-x64.exe',
    apkUrl: 'http://127.0.0.1:8787/cdn/quillmere-windows-x64.exe',
    changelog: ['Faster pages', 'Night reading'],
    ...overrides,
  }
}

function show(info: UpdateInfo) {
  return mount(AppUpdateModal, {
    props: { open: true, info },
    attachTo: document.body,
    global: testGlobals(),
  })
}

const query = (selector: string) => document.querySelector(selector) as HTMLElement | null
const text = (selector: string) => query(selector)?.textContent?.trim()

beforeEach(() => {
  sessionStorage.clear()
})

afterEach(() => {
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
  document.body.innerHTML = ''
})

describe('AppUpdateModal', () => {
  it('offers a postponable update with its changelog', async () => {
    const wrapper = show(updateInfo())
    await nextTick()
    const dialog = query('[role="dialog"]') as HTMLElement
    expect(dialog.getAttribute('aria-labelledby')).toBe('app-update-title')
    expect(text('#app-update-title')).toBe('Update available')
    expect(dialog.textContent).toContain('You have 0.3.1 — 0.4.0 is ready')
    expect(dialog.textContent).toContain("What's new")
    expect(Array.from(dialog.querySelectorAll('li')).map((item) => item.textContent)).toEqual([
      'Faster pages',
      'Night reading',
    ])

    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    query('[data-testid="modal-backdrop"]')?.click()
    expect(wrapper.emitted('update:open')).toEqual([[false], [false]])

    query('[data-testid="app-update-later"]')?.click()
    expect(sessionStorage.getItem(DISMISSED_VERSION_KEY)).toBe('0.4.0')
    expect(wrapper.emitted('update:open')).toHaveLength(3)
    wrapper.unmount()
  })

  it('keeps a forced update open: no Later, Escape and the backdrop ignored', async () => {
    const wrapper = show(updateInfo({ force: true, fromApi: true, changelog: [] }))
    await nextTick()
    expect(text('#app-update-title')).toBe('Update required')
    expect(query('[data-testid="app-update-later"]')).toBeNull()
    expect(query('[role="dialog"]')?.textContent).toContain(
      'Your app version is outdated. Please update to continue using Quillmere.',
    )
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    query('[data-testid="modal-backdrop"]')?.click()
    expect(wrapper.emitted('update:open')).toBeUndefined()
    wrapper.unmount()
  })

  it('says "Bug fixes and improvements." for an empty changelog', async () => {
    const wrapper = show(updateInfo({ changelog: [] }))
    await nextTick()
    expect(query('[role="dialog"]')?.textContent).toContain('Bug fixes and improvements.')
    wrapper.unmount()
  })

  it('opens the download, stays open, and alerts when opening fails', async () => {
    const open = vi.mocked(openUpdateDownload)
    const alert = vi.fn()
    vi.stubGlobal('alert', alert)
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    let fail: (error: Error) => void = () => {}
    open.mockReturnValueOnce(new Promise((_resolve, reject) => (fail = reject)))
    const wrapper = show(updateInfo({ platform: 'macos', downloadUrl: '', apkUrl: 'http://x.test/app.dmg' }))
    await nextTick()

    const button = query('[data-testid="app-update-now"]') as HTMLButtonElement
    button.click()
    await nextTick()
    expect(open).toHaveBeenCalledWith('http://x.test/app.dmg')
    expect(button.disabled).toBe(true)
    expect(button.textContent?.trim()).toBe('Opening download…')
    button.click()
    expect(open).toHaveBeenCalledTimes(1)

    fail(new Error('no browser'))
    await flushPromises()
    expect(alert).toHaveBeenCalledWith(
      expect.stringMatching(/^Could not open the download\. Visit .+ and download/),
    )
    expect(button.disabled).toBe(false)
    expect(button.textContent?.trim()).toBe('Update now')
    expect(wrapper.emitted('update:open')).toBeUndefined()
    wrapper.unmount()
  })

  it('shows nothing without info', () => {
    const wrapper = mount(AppUpdateModal, { props: { open: true, info: null }, global: testGlobals() })
    expect(query('[role="dialog"]')).toBeNull()
    wrapper.unmount()
  })
})
