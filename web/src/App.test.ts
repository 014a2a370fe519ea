import type { Pinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as authApi from '@/api/auth'
import { checkForAppUpdate } from '@/domain/appUpdate/updateCheck'
import type { UpdateInfo } from '@/platform/appUpdate'
import { mountScreen } from '@/testing/mount'
import { freshPinia } from '@/testing/session'
import { routes } from '@/router/routes'
import { useAppUpdateStore } from '@/stores/appUpdate'
import App from './App.vue'

vi.mock('@/domain/appUpdate/updateCheck', () => ({ checkForAppUpdate: vi.fn() }))
vi.mock('@/api/auth', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/auth')>()),
  sendHeartbeat: vi.fn(),
}))

const info: UpdateInfo = {
  platform: 'macos',
  currentVersion: '0.3.1',
  remoteVersion: '0.4.0',
  force: false,
  downloadUrl: 'http://x.test/app.dmg',
  apkUrl: 'http://x.test/app.dmg',
  changelog: [],
}

async function mountApp(signedIn: boolean, pinia?: Pinia) {
  const { wrapper } = await mountScreen(App, {
    path: '/terms',
    routes,
    user: signedIn ? 'customer' : null,
    pinia,
    attachTo: document.body,
  })
  return wrapper
}

beforeEach(() => {
  localStorage.clear()
  vi.mocked(authApi.sendHeartbeat).mockReset().mockResolvedValue({ ok: true })
  vi.mocked(checkForAppUpdate).mockReset()
})

afterEach(() => {
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

describe('App', () => {
  it('sends one heartbeat when signed in and shows an offered update', async () => {
    vi.mocked(checkForAppUpdate).mockResolvedValue(info)
    const wrapper = await mountApp(true)
    expect(authApi.sendHeartbeat).toHaveBeenCalledTimes(1)
    expect(checkForAppUpdate).toHaveBeenCalledWith('fa')
    expect(useAppUpdateStore().open).toBe(true)
    await vi.waitFor(
      () => expect(document.getElementById('app-update-title')?.textContent?.trim()).toBe('Update available'),
      { timeout: 5000 },
    )
    wrapper.unmount()
  })

  it('leaves an open update dialog alone and logs a failed check', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    vi.mocked(checkForAppUpdate).mockRejectedValue(new Error('offline'))
    const wrapper = await mountApp(false)
    expect(authApi.sendHeartbeat).not.toHaveBeenCalled()
    expect(warn).toHaveBeenCalledWith('app update check failed', expect.any(Error))
    wrapper.unmount()

    document.body.innerHTML = ''
    const forced = { ...info, force: true, fromApi: true }
    vi.mocked(checkForAppUpdate).mockResolvedValue(info)
    const pinia = freshPinia()
    useAppUpdateStore(pinia).show(forced)
    const second = await mountApp(false, pinia)
    expect(useAppUpdateStore().info).toEqual(forced)
    second.unmount()
  })
})
