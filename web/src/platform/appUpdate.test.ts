import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SITE_ORIGIN } from '@/constants/build'
import { pickChangelog, pickDownloadPath, requiredUpdateInfo, type ReleaseManifest } from './appUpdate'
import { aReleaseManifest } from '@/testing/records'
import { USER_AGENTS, installNativeHost, removeNativeHost, setUserAgent } from './testing'

const manifest = aReleaseManifest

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
    setUserAgent(USER_AGENTS.android)
    const info = requiredUpdateInfo({ platform: 'ios' })
    expect(info.platform).toBe('ios')
    expect(info.downloadUrl).toBe(`${SITE_ORIGIN}/cdn/quillmere-android.apk`)
  })
})
