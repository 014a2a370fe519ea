// The platform facade: the one module that knows whether the interface runs in
// the native host or a browser, and on which system. It turns server paths into
// absolute addresses, opens outside links and builds reader paths. It keeps no
// state: every call reads the window, the user agent and the build settings.
//
//   import { mediaUrl, openExternal } from '@/platform'
//   img.src = mediaUrl(book.cover_image_sm)
import type { Router } from 'vue-router'
import { API_BASE, FALLBACK_SITE_ORIGIN, SITE_ORIGIN } from '@/constants/build'
import { paths } from '@/router/paths'

export type ClientPlatform = 'android' | 'windows' | 'macos' | 'linux' | 'web'
export type NativePlatform = Exclude<ClientPlatform, 'web'>

export interface AppDownload {
  readonly url: string
  readonly filename: string
}

/** The native app downloads by platform; `url` is server-relative (resolve it with resolveApiUrl). */
export const APPS_DOWNLOAD: Readonly<Record<NativePlatform, AppDownload>> = Object.freeze({
  android: Object.freeze({ url: '/cdn/quillmere-android.apk', filename: 'quillmere-android.apk' }),
  windows: Object.freeze({ url: '/cdn/quillmere-windows-x64.exe', filename: 'quillmere-windows-x64.exe' }),
  macos: Object.freeze({ url: '/cdn/quillmere-macos.dmg', filename: 'quillmere-macos.dmg' }),
  linux: Object.freeze({ url: '/cdn/quillmere-linux-amd64.deb', filename: 'quillmere-linux-amd64.deb' }),
})

/** True inside the native host: the window carries the host's call bridge or its programming object. */
export function isNativeHost(): boolean {
  if (typeof window === 'undefined') return false
  const host = window as { __QUILLMERE_IPC__?: unknown; __QUILLMERE__?: unknown }
  return Boolean(host.__QUILLMERE_IPC__ || host.__QUILLMERE__)
}

/** The operating system named by a user agent, or null when it is none of the native ones. */
export function nativePlatformFromUserAgent(userAgent: string | null | undefined): NativePlatform | null {
  const agent = userAgent ?? ''
  if (/android/i.test(agent)) return 'android'
  if (/windows|win64|win32|wow64/i.test(agent)) return 'windows'
  if (/macintosh|mac os x/i.test(agent) && !/iphone|ipad|ipod/i.test(agent)) return 'macos'
  // After Android: Android agents name Linux too.
  if (/linux/i.test(agent)) return 'linux'
  return null
}

/** "android", "windows", "macos" or "linux" inside the native host; a browser is always "web". */
export function getClientPlatform(): ClientPlatform {
  if (typeof navigator === 'undefined' || !isNativeHost()) return 'web'
  return nativePlatformFromUserAgent(navigator.userAgent) ?? 'web'
}

/** The origin of the service from the build settings; may be empty, never throws. */
export function apiOrigin(): string {
  const configured = (SITE_ORIGIN ?? '').replace(/\/$/, '')
  if (configured) return configured
  const base = API_BASE ?? ''
  if (/^https?:\/\//i.test(base)) {
    try {
      return new URL(base).origin
    } catch {
      return ''
    }
  }
  return ''
}

/** The site's origin: the configured one, else the fallback. Never empty. */
export function siteOrigin(): string {
  return apiOrigin() || FALLBACK_SITE_ORIGIN
}

/**
 * Make a server-relative address ("/covers/1.jpg") absolute against the site
 * origin. Absolute, data: and blob: addresses, relative ones without a leading
 * slash and empty values come back unchanged.
 */
export function resolveApiUrl(address: string): string
export function resolveApiUrl<T extends string | null | undefined>(address: T): T
export function resolveApiUrl(address: string | null | undefined): string | null | undefined {
  if (!address || typeof address !== 'string') return address
  if (/^(https?|data|blob):/i.test(address)) return address
  if (address.startsWith('/')) return siteOrigin() + address
  return address
}

/** The address of an image or file: the same rule as resolveApiUrl. */
export const mediaUrl = resolveApiUrl

type BookId = string | number
type PageArgument = string | number | null | undefined

/** The reader's route for a book, with "?page=" when a page is given (0 counts as given). */
export function readerPath(bookId: BookId, page?: PageArgument): string {
  return paths.reader(bookId, page)
}

/** Open the reader for a book through the router. */
export function openReader(router: Pick<Router, 'push'>, bookId: BookId, page?: PageArgument): void {
  void router.push(readerPath(bookId, page))
}

function errorText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message
  if (error && typeof error === 'object' && 'message' in error) {
    const message = (error as { message?: unknown }).message
    if (typeof message === 'string' && message) return message
  }
  if (error === null || error === undefined) return ''
  const text = String(error)
  return text === '[object Object]' ? '' : text
}

/**
 * Hand an address to the system browser (inside the native host) or open it in
 * a new browsing context (in a browser, falling back to this page when the new
 * one is blocked). Rejects only inside the native host, when both the host's
 * `open_url` and the link plugin's `open` failed; the last failure wins.
 */
export async function openExternal(address: string | null | undefined): Promise<void> {
  if (!address) return
  const url = resolveApiUrl(address)
  if (!url) return

  if (isNativeHost()) {
    const { invoke, shellOpen } = await import('./bridge')
    let lastError: unknown
    try {
      await invoke('open_url', { url })
      return
    } catch (error) {
      lastError = error
      console.warn('open_url failed, trying shell plugin', error)
    }
    try {
      await shellOpen(url)
      return
    } catch (error) {
      lastError = error
      console.warn('shell plugin open failed', error)
    }
    throw new Error(errorText(lastError) || 'system browser open failed')
  }

  if (typeof window === 'undefined') return
  const opened = typeof window.open === 'function' ? window.open(url, '_blank') : null
  if (!opened) window.location.assign(url)
}

/** Every operation of the facade as one read-only object. */
export const platform = Object.freeze({
  isNativeHost,
  getClientPlatform,
  apiOrigin,
  siteOrigin,
  resolveApiUrl,
  mediaUrl,
  readerPath,
  openReader,
  openExternal,
  APPS_DOWNLOAD,
})

export default platform
