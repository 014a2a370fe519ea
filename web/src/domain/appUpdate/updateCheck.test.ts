import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SITE_ORIGIN } from '@/constants/build'
import { fakeHttp, fakeService, type FakeService } from '@/api/testing'
import { DISMISSED_VERSION_KEY } from '@/platform/appUpdate'
import { USER_AGENTS, installNativeHost, removeNativeHost, setUserAgent } from '@/platform/testing'
import { aReleaseManifest } from '@/testing/records'
import { checkForAppUpdate } from './updateCheck'

const manifest = aReleaseManifest

const DESKTOP = 'GET /api/app/desktop-release'

/** The full addresses the service was asked for, in order. */
const asked = (service: FakeService) => service.requests.map((request) => request.config.url)

beforeEach(() => {
  installNativeHost(async () => '0.3.1')
  setUserAgent(USER_AGENTS.mac)
  sessionStorage.clear()
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})

afterEach(() => {
  removeNativeHost()
  vi.restoreAllMocks()
})

describe('checkForAppUpdate', () => {
  it('offers a newer desktop release with the macOS download', async () => {
    const service = fakeService({ [DESKTOP]: { data: manifest() } })
    expect(await checkForAppUpdate('en')).toEqual({
      platform: 'macos',
      currentVersion: '0.3.1',
      remoteVersion: '0.4.0',
      force: false,
      downloadUrl: `${SITE_ORIGIN}/cdn/mac.dmg`,
      apkUrl: `${SITE_ORIGIN}/cdn/mac.dmg`,
      changelog: ['Faster pages'],
      releasedAt: '2026-11-27',
    })
    expect(asked(service)).toEqual([`${SITE_ORIGIN}/api/app/desktop-release`])
  })

  it('offers the Windows download on Windows, the .deb on Linux and the Android manifest on Android', async () => {
    setUserAgent(USER_AGENTS.windows)
    fakeService({ [DESKTOP]: { data: manifest() } })
    expect((await checkForAppUpdate())?.downloadUrl).toBe(`${SITE_ORIGIN}/cdn/win.exe`)

    setUserAgent(USER_AGENTS.linuxWindow)
    const desktop = fakeService({ [DESKTOP]: { data: manifest() } })
    expect(await checkForAppUpdate()).toMatchObject({
      platform: 'linux',
      downloadUrl: `${SITE_ORIGIN}/cdn/linux.deb`,
    })
    expect(asked(desktop)).toEqual([`${SITE_ORIGIN}/api/app/desktop-release`])

    setUserAgent(USER_AGENTS.android)
    fakeService({ 'GET /api/app/android-release': { data: manifest({ platform: 'android' }) } })
    const info = await checkForAppUpdate()
    expect(info?.platform).toBe('android')
    expect(info?.downloadUrl).toBe(`${SITE_ORIGIN}/cdn/quillmere-android.apk`)
  })

  it('falls back to the second manifest when the first answers 500', async () => {
    const service = fakeService({
      [DESKTOP]: { status: 500 },
      'GET /cdn/desktop-release.json': { data: manifest({ version: '0.3.2' }) },
    })
    expect((await checkForAppUpdate())?.remoteVersion).toBe('0.3.2')
    expect(asked(service)).toHaveLength(2)
    expect(console.warn).toHaveBeenCalledWith(
      'appUpdate: manifest fetch failed',
      `${SITE_ORIGIN}/api/app/desktop-release`,
      expect.objectContaining({ message: 'Request failed with status code 500' }),
    )
  })

  it.each([
    ['the same version', manifest({ version: '0.3.1' })],
    ['an older version', manifest({ version: '0.3.0' })],
    ['an unreadable version', manifest({ version: 'v0.9.0' })],
    ['no version', manifest({ version: undefined })],
  ])('stays silent for %s', async (_name, body) => {
    fakeService({ [DESKTOP]: { data: body } })
    expect(await checkForAppUpdate()).toBeNull()
  })

  it('stays silent when no manifest can be had, and in a browser', async () => {
    fakeHttp(() => ({ status: 200, data: '<html>' }))
    expect(await checkForAppUpdate()).toBeNull()

    removeNativeHost()
    const service = fakeService({ [DESKTOP]: { data: manifest() } })
    expect(await checkForAppUpdate()).toBeNull()
    expect(asked(service)).toEqual([])
  })

  it('skips a postponed version unless the manifest forces it; a newer one is offered again', async () => {
    sessionStorage.setItem(DISMISSED_VERSION_KEY, '0.4.0')
    fakeService({ [DESKTOP]: { data: manifest() } })
    expect(await checkForAppUpdate()).toBeNull()

    fakeService({ [DESKTOP]: { data: manifest({ force: true }) } })
    expect(await checkForAppUpdate()).toMatchObject({ force: true, remoteVersion: '0.4.0' })

    fakeService({ [DESKTOP]: { data: manifest({ version: '0.4.1' }) } })
    expect((await checkForAppUpdate())?.remoteVersion).toBe('0.4.1')
  })
})
