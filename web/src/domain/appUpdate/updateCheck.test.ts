import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SITE_ORIGIN } from '@/constants/build'
import { fakeHttp, fakeService, type FakeService } from '@/api/testing'
import { DISMISSED_VERSION_KEY, type ReleaseManifest } from '@/platform/appUpdate'
import { installNativeHost, removeNativeHost, setUserAgent } from '@/platform/testing'
import { checkForAppUpdate } from './updateCheck'

const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_4) AppleWebKit/605.1.15'
const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36'
const ANDROID = 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36'
const LINUX_WINDOW =
  'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/60.5 Safari/605.1.15 Quillmere/0.3.1'

const manifest = (fields: Partial<ReleaseManifest> = {}): ReleaseManifest => ({
  platform: 'desktop',
  version: '0.4.0',
  force: false,
  releasedAt: '2026-11-27',
  windowsUrl: '/cdn/win.exe',
  macosUrl: '/cdn/mac.dmg',
  linuxUrl: '/cdn/linux.deb',
  changelog: { en: ['Faster pages'], fa: ['صفحه‌های سریع‌تر'] },
  ...fields,
})

const DESKTOP = 'GET /api/app/desktop-release'

/** The full addresses the service was asked for, in order. */
const asked = (service: FakeService) => service.requests.map((request) => request.config.url)

beforeEach(() => {
  installNativeHost(async () => '0.3.1')
  setUserAgent(MAC)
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
    setUserAgent(WINDOWS)
    fakeService({ [DESKTOP]: { data: manifest() } })
    expect((await checkForAppUpdate())?.downloadUrl).toBe(`${SITE_ORIGIN}/cdn/win.exe`)

    setUserAgent(LINUX_WINDOW)
    const desktop = fakeService({ [DESKTOP]: { data: manifest() } })
    expect(await checkForAppUpdate()).toMatchObject({
      platform: 'linux',
      downloadUrl: `${SITE_ORIGIN}/cdn/linux.deb`,
    })
    expect(asked(desktop)).toEqual([`${SITE_ORIGIN}/api/app/desktop-release`])

    setUserAgent(ANDROID)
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
