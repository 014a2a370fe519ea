import { afterEach, describe, expect, it, vi } from 'vitest'
import { compareVersions, getAppVersion, getCurrentVersion, parseVersion } from './appVersion'
import { installNativeHost, removeNativeHost } from './testing'
import { BUILD_VERSION } from '@/constants/build'

afterEach(() => {
  removeNativeHost()
  vi.restoreAllMocks()
})

describe('parseVersion', () => {
  it.each([
    ['0.3.1', [0, 3, 1]],
    ['  1.2.3  ', [1, 2, 3]],
    ['0.3', [0, 3, 0]],
    ['2', [2, 0, 0]],
    ['0.3.2-beta', [0, 3, 2]],
    ['0.3.2+7', [0, 3, 2]],
    ['1.4.3rc1', [1, 4, 3]],
    ['1.2.3.4', [1, 2, 3]],
    ['v1.0.0', null],
    ['1..2', null],
    ['1.2.x', null],
    ['', null],
    ['   ', null],
    [null, null],
    [3, null],
  ])('%j reads as %j', (input, expected) => {
    expect(parseVersion(input)).toEqual(expected)
  })
})

describe('compareVersions (remote against running)', () => {
  it.each([
    ['0.3.1', '0.3.1', 0],
    ['0.3.2', '0.3.1', 1],
    ['0.4', '0.3.1', 1],
    ['1.0.0', '0.3.1', 1],
    ['0.3.0', '0.3.1', -1],
    ['0.3', '0.3.0', 0],
    ['0.10.0', '0.9.9', 1],
    ['v9.0.0', '0.3.1', 0],
    ['0.3.2', 'dev', 0],
  ])('%s against %s has the sign of %d', (remote, running, sign) => {
    expect(Math.sign(compareVersions(remote, running))).toBe(sign)
  })
})

describe('running version', () => {
  it('is the build version in a browser', async () => {
    expect(await getAppVersion()).toBe(BUILD_VERSION)
    expect(getCurrentVersion()).toBe(BUILD_VERSION)
  })

  it('is what the host reports inside it', async () => {
    installNativeHost(async () => '0.2.9')
    expect(await getAppVersion()).toBe('0.2.9')
    expect(getCurrentVersion()).toBe('0.2.9')
  })

  it.each([
    ['an empty answer', async () => ''],
    ['a failed query', async () => Promise.reject('not allowed')],
  ])('falls back to the build version after %s', async (_name, handler) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    installNativeHost(async () => '0.2.9')
    await getAppVersion()
    installNativeHost(handler)
    expect(await getAppVersion()).toBe(BUILD_VERSION)
    expect(getCurrentVersion()).toBe(BUILD_VERSION)
  })
})
