import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'

const settings = vi.hoisted(() => ({
  SITE_ORIGIN: 'https://books.example',
  API_BASE: 'https://books.example/api',
  FALLBACK_SITE_ORIGIN: 'https://fallback.example',
  BUILD_VERSION: '0.3.1',
}))

vi.mock('@/constants/build', () => ({
  get SITE_ORIGIN() {
    return settings.SITE_ORIGIN
  },
  get API_BASE() {
    return settings.API_BASE
  },
  get FALLBACK_SITE_ORIGIN() {
    return settings.FALLBACK_SITE_ORIGIN
  },
  get BUILD_VERSION() {
    return settings.BUILD_VERSION
  },
}))

import {
  apiOrigin,
  getClientPlatform,
  openExternal,
  openReader,
  platform,
  readerPath,
  resolveApiUrl,
  siteOrigin,
} from './index'
import { installNativeHost, removeNativeHost, setUserAgent } from './testing'

const MAC_SAFARI = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_4) AppleWebKit/605.1.15 (KHTML, like Gecko)'
const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36'
const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36'
const IPAD = 'Mozilla/5.0 (iPad; CPU OS 17_4 like Mac OS X) AppleWebKit/605.1.15'
const LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15'
const LINUX_WINDOW = `${LINUX} (KHTML, like Gecko) Version/60.5 Safari/605.1.15 Quillmere/0.3.1`

beforeEach(() => {
  settings.SITE_ORIGIN = 'https://books.example'
  settings.API_BASE = 'https://books.example/api'
})

afterEach(() => {
  removeNativeHost()
  vi.restoreAllMocks()
})

describe('getClientPlatform', () => {
  it.each([
    [MAC_SAFARI, 'macos'],
    [WINDOWS, 'windows'],
    ['Mozilla/5.0 (Windows NT 6.1; WOW64)', 'windows'],
    [ANDROID, 'android'],
    ['Mozilla/5.0 (Linux; Android 9; Windows Emulator)', 'android'],
    [IPAD, 'web'],
    [LINUX, 'linux'],
    [LINUX_WINDOW, 'linux'],
    ['', 'web'],
  ])('inside the native host, %j is %s', (agent, expected) => {
    installNativeHost()
    setUserAgent(agent)
    expect(getClientPlatform()).toBe(expected)
  })

  it.each([MAC_SAFARI, LINUX, ANDROID])('is "web" in a browser whatever the system (%j)', (agent) => {
    setUserAgent(agent)
    expect(getClientPlatform()).toBe('web')
  })

  it('recognises the host by its programming object too', () => {
    ;(window as { __QUILLMERE__?: unknown }).__QUILLMERE__ = {}
    setUserAgent(WINDOWS)
    expect(platform.isNativeHost()).toBe(true)
    expect(getClientPlatform()).toBe('windows')
  })
})

describe('origins', () => {
  it.each([
    ['https://books.example/', 'https://books.example/api', 'https://books.example'],
    ['', 'HTTPS://api.example:8443/api', 'https://api.example:8443'],
    ['', '/api', ''],
    ['', 'http://[broken/api', ''],
  ])('site origin %j with API base %j gives %j', (site, base, expected) => {
    settings.SITE_ORIGIN = site
    settings.API_BASE = base
    expect(apiOrigin()).toBe(expected)
    expect(siteOrigin()).toBe(expected || 'https://fallback.example')
  })
})

describe('resolveApiUrl', () => {
  it.each([
    ['/covers/1.jpg', 'https://books.example/covers/1.jpg'],
    ['/cdn/quillmere-macos.dmg', 'https://books.example/cdn/quillmere-macos.dmg'],
    ['covers/1.jpg', 'covers/1.jpg'],
    ['HTTPS://cdn.example/a.png', 'HTTPS://cdn.example/a.png'],
    ['http://cdn.example/a.png', 'http://cdn.example/a.png'],
    ['data:image/png;base64,AAAA', 'data:image/png;base64,AAAA'],
    ['blob:quillmere://localhost/1234', 'blob:quillmere://localhost/1234'],
    ['', ''],
    [null, null],
    [undefined, undefined],
  ])('%j becomes %j', (input, expected) => {
    expect(resolveApiUrl(input)).toBe(expected)
    expect(platform.mediaUrl(input)).toBe(expected)
  })

  it('resolves against the fallback origin when nothing is configured', () => {
    settings.SITE_ORIGIN = ''
    settings.API_BASE = ''
    expect(resolveApiUrl('/x.png')).toBe('https://fallback.example/x.png')
  })
})

describe('readerPath and openReader', () => {
  it.each([
    [12, undefined, '/reader/12'],
    [12, '', '/reader/12'],
    [12, null, '/reader/12'],
    [12, 0, '/reader/12?page=0'],
    ['ab-3', 7, '/reader/ab-3?page=7'],
  ])('book %j page %j gives %s', (book, page, expected) => {
    expect(readerPath(book, page)).toBe(expected)
  })

  it('pushes the reader path onto the router', () => {
    const router = { push: vi.fn().mockResolvedValue(undefined) }
    openReader(router, 5, 3)
    expect(router.push).toHaveBeenCalledWith('/reader/5?page=3')
  })
})

describe('openExternal inside the native host', () => {
  it('hands the resolved address to open_url', async () => {
    const invoke = installNativeHost(async () => null)
    await openExternal('/cdn/quillmere-macos.dmg')
    expect(invoke).toHaveBeenCalledTimes(1)
    expect(invoke).toHaveBeenCalledWith('open_url', { url: 'https://books.example/cdn/quillmere-macos.dmg' })
  })

  it('falls back to the link plugin when open_url fails', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const invoke = installNativeHost(async (command) => {
      if (command === 'open_url') throw 'launcher failed'
      return null
    })
    await openExternal('https://pay.example/start')
    expect(invoke.mock.calls).toEqual([
      ['open_url', { url: 'https://pay.example/start' }],
      ['plugin:shell|open', { path: 'https://pay.example/start' }],
    ])
    expect(console.warn).toHaveBeenCalledWith('open_url failed, trying shell plugin', 'launcher failed')
  })

  it.each([
    ['the plugin error text wins', 'not allowed by pattern', 'not allowed by pattern'],
    ['an Error keeps its message', new Error('plugin crashed'), 'plugin crashed'],
    ['an empty rejection gives the generic text', '', 'system browser open failed'],
  ])('when both attempts fail, %s', async (_name, pluginError, message) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    installNativeHost(async (command, args) => {
      throw command === 'open_url' ? `unsupported url scheme: ${String(args?.url)}` : pluginError
    })
    await expect(openExternal('ftp://files.example/x')).rejects.toThrow(message)
  })

  it('does nothing for an empty address', async () => {
    const invoke = installNativeHost(async () => null)
    await expect(openExternal('')).resolves.toBeUndefined()
    expect(invoke).not.toHaveBeenCalled()
  })
})

describe('openExternal in a browser', () => {
  it('opens a new browsing context', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue({} as Window)
    const assign = vi.spyOn(window.location, 'assign').mockImplementation(() => {})
    await openExternal('/wallet')
    expect(open).toHaveBeenCalledWith('https://books.example/wallet', '_blank')
    expect(assign).not.toHaveBeenCalled()
  })

  it('loads the address in this page when the new window is blocked', async () => {
    vi.spyOn(window, 'open').mockReturnValue(null)
    const assign = vi.spyOn(window.location, 'assign').mockImplementation(() => {})
    await openExternal('https://pay.example/start')
    expect(assign).toHaveBeenCalledWith('https://pay.example/start')
  })
})
