import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SITE_ORIGIN } from '@/constants/build'
import {
  DISMISSED_VERSION_KEY,
  checkForAppUpdate,
  pickChangelog,
  pickDownloadPath,
  requiredUpdateInfo,
  type ReleaseManifest,
} from './appUpdate'
import { installNativeHost, removeNativeHost, setUserAgent } from './testing'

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

/** Serve the given answers by path; every fetch is recorded. */
function serve(answers: Record<string, { status: number; body?: unknown }>) {
  const fetchMock = vi.fn(async (address: string) => {
    const path = new URL(address).pathname
    const answer = answers[path] ?? { status: 404 }
    return new Response(JSON.stringify(answer.body ?? {}), { status: answer.status })
  })
  vi.stubGlobal('fetch', fetchMock)
  return fetchMock
}

beforeEach(() => {
  installNativeHost(async () => '0.3.1')
  setUserAgent(MAC)
  sessionStorage.clear()
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})

afterEach(() => {
  removeNativeHost()
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('checkForAppUpdate', () => {
  it('offers a newer desktop release with the macOS download', async () => {
    const fetchMock = serve({ '/api/app/desktop-release': { status: 200, body: manifest() } })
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
    expect(fetchMock).toHaveBeenCalledWith(`${SITE_ORIGIN}/api/app/desktop-release`, {
      headers: { Accept: 'application/json' },
      cache: 'no-store',
    })
  })

  it('offers the Windows download on Windows, the .deb on Linux and the Android manifest on Android', async () => {
    setUserAgent(WINDOWS)
    serve({ '/api/app/desktop-release': { status: 200, body: manifest() } })
    expect((await checkForAppUpdate())?.downloadUrl).toBe(`${SITE_ORIGIN}/cdn/win.exe`)

    setUserAgent(LINUX_WINDOW)
    const desktop = serve({ '/api/app/desktop-release': { status: 200, body: manifest() } })
    expect(await checkForAppUpdate()).toMatchObject({
      platform: 'linux',
      downloadUrl: `${SITE_ORIGIN}/cdn/linux.deb`,
    })
    expect(desktop).toHaveBeenCalledWith(`${SITE_ORIGIN}/api/app/desktop-release`, expect.anything())

    setUserAgent(ANDROID)
    serve({ '/api/app/android-release': { status: 200, body: manifest({ platform: 'android' }) } })
    const info = await checkForAppUpdate()
    expect(info?.platform).toBe('android')
    expect(info?.downloadUrl).toBe(`${SITE_ORIGIN}/cdn/quillmere-android.apk`)
  })

  it('falls back to the second manifest when the first answers 500', async () => {
    const fetchMock = serve({
      '/api/app/desktop-release': { status: 500 },
      '/cdn/desktop-release.json': { status: 200, body: manifest({ version: '0.3.2' }) },
    })
    expect((await checkForAppUpdate())?.remoteVersion).toBe('0.3.2')
    expect(fetchMock).toHaveBeenCalledTimes(2)
    expect(console.warn).toHaveBeenCalledWith(
      'appUpdate: manifest fetch failed',
      `${SITE_ORIGIN}/api/app/desktop-release`,
      expect.objectContaining({ message: 'manifest HTTP 500' }),
    )
  })

  it.each([
    ['the same version', manifest({ version: '0.3.1' })],
    ['an older version', manifest({ version: '0.3.0' })],
    ['an unreadable version', manifest({ version: 'v0.9.0' })],
    ['no version', manifest({ version: undefined })],
  ])('stays silent for %s', async (_name, body) => {
    serve({ '/api/app/desktop-release': { status: 200, body } })
    expect(await checkForAppUpdate()).toBeNull()
  })

  it('stays silent when no manifest can be had, and in a browser', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response('<html>', { status: 200 })),
    )
    expect(await checkForAppUpdate()).toBeNull()

    removeNativeHost()
    const fetchMock = serve({ '/api/app/desktop-release': { status: 200, body: manifest() } })
    expect(await checkForAppUpdate()).toBeNull()
    expect(fetchMock).not.toHaveBeenCalled()
  })

  it('skips a postponed version unless the manifest forces it; a newer one is offered again', async () => {
    sessionStorage.setItem(DISMISSED_VERSION_KEY, '0.4.0')
    serve({ '/api/app/desktop-release': { status: 200, body: manifest() } })
    expect(await checkForAppUpdate()).toBeNull()

    serve({ '/api/app/desktop-release': { status: 200, body: manifest({ force: true }) } })
    expect(await checkForAppUpdate()).toMatchObject({ force: true, remoteVersion: '0.4.0' })

    serve({ '/api/app/desktop-release': { status: 200, body: manifest({ version: '0.4.1' }) } })
    expect((await checkForAppUpdate())?.remoteVersion).toBe('0.4.1')
  })
})

describe('pickChangelog', () => {
  it.each([
    ['fa', { en: ['a'], fa: ['ب'] }, ['ب']],
    ['fa', { en: ['Only English'] }, ['Only English']],
    ['fa', { en: ['a'], fa: null }, ['a']],
    ['fa', { en: ['a'], fa: [] }, []],
    ['de', { en: ['a'], fa: ['ب'] }, ['a']],
    ['en', { en: ['one', '', null, 2] }, ['one', '2']],
    ['en', { en: 'not a list' }, []],
    ['en', null, []],
  ])('for %s with %j gives %j', (locale, changelog, expected) => {
    expect(pickChangelog(manifest({ changelog: changelog as ReleaseManifest['changelog'] }), locale)).toEqual(
      expected,
    )
  })
})

describe('pickDownloadPath', () => {
  it.each([
    ['windows', manifest(), '/cdn/win.exe'],
    ['macos', manifest(), '/cdn/mac.dmg'],
    ['android', manifest({ apkUrl: '/cdn/a.apk' }), '/cdn/a.apk'],
    ['android', manifest(), '/cdn/quillmere-android.apk'],
    ['windows', manifest({ windowsUrl: '' }), '/cdn/quillmere-windows-x64.exe'],
    ['macos', manifest({ macosUrl: undefined }), '/cdn/quillmere-macos.dmg'],
    ['linux', manifest(), '/cdn/linux.deb'],
    ['linux', manifest({ linuxUrl: undefined }), '/cdn/quillmere-linux-amd64.deb'],
  ] as const)('%s from %j is %s', (platform, body, expected) => {
    expect(pickDownloadPath(body, platform)).toBe(expected)
  })
})

describe('requiredUpdateInfo', () => {
  const detail = {
    code: 'app_update_required',
    platform: 'Windows',
    client_version: '0.2.0',
    min_version: '0.3.0',
    message_en: 'Please update',
    message_fa: 'لطفا به‌روزرسانی کنید',
  }

  it('builds a forced info from the detail', () => {
    expect(requiredUpdateInfo(detail, 'fa')).toEqual({
      platform: 'windows',
      currentVersion: '0.2.0',
      remoteVersion: '0.3.0',
      force: true,
      downloadUrl: `${SITE_ORIGIN}/cdn/quillmere-windows-x64.exe`,
      apkUrl: `${SITE_ORIGIN}/cdn/quillmere-windows-x64.exe`,
      changelog: ['لطفا به‌روزرسانی کنید'],
      fromApi: true,
    })
  })

  it.each([
    ['en', { message_en: 'EN', message_fa: 'FA' }, ['EN']],
    ['fa', { message_en: 'EN', message_fa: '' }, ['EN']],
    ['en', { message_fa: 'FA' }, ['FA']],
    ['en', {}, []],
  ])('in %s picks the message from %j', (locale, messages, expected) => {
    expect(requiredUpdateInfo({ platform: 'android', ...messages }, locale).changelog).toEqual(expected)
  })

  it('in a browser points at the download screen and uses the running version', () => {
    removeNativeHost()
    const info = requiredUpdateInfo({ code: 'app_update_required' })
    expect(info).toMatchObject({ platform: 'web', currentVersion: '0.3.1', remoteVersion: '' })
    expect(info.downloadUrl).toBe(`${SITE_ORIGIN}/apps`)
  })

  it('replaces an unknown platform by the client platform for the download', () => {
    setUserAgent(ANDROID)
    const info = requiredUpdateInfo({ platform: 'ios' })
    expect(info.platform).toBe('ios')
    expect(info.downloadUrl).toBe(`${SITE_ORIGIN}/cdn/quillmere-android.apk`)
  })
})
