// What the update check and the update dialog need from the host and the
// browser: the platform to check, the download addresses, the postponed
// version, and the forced-update info from the service's update-required answer.
// The check itself is domain/appUpdate/updateCheck.ts.
import { getCurrentVersion } from './appVersion'
import {
  APPS_DOWNLOAD,
  getClientPlatform,
  isNativeHost,
  nativePlatformFromUserAgent,
  openExternal,
  resolveApiUrl,
  type NativePlatform,
} from './index'
import { readSession, writeSession } from './storage'
import { paths } from '@/router/paths'

/** Session storage key of the version the user postponed during this run. */
export const DISMISSED_VERSION_KEY = 'quillmere_update_dismissed_version'

export interface ReleaseManifest {
  platform?: string
  version?: string
  force?: boolean
  releasedAt?: string
  windowsUrl?: string
  macosUrl?: string
  linuxUrl?: string
  apkUrl?: string
  changelog?: Partial<Record<'en' | 'fa', unknown>> | null
}

/** What the update dialog shows. */
export interface UpdateInfo {
  platform: string
  currentVersion: string
  remoteVersion: string
  force: boolean
  downloadUrl: string
  apkUrl: string
  changelog: string[]
  releasedAt?: string
  fromApi?: boolean
}

/** The service's update-required detail (403 with code "app_update_required"). */
export interface UpdateRequiredDetail {
  code?: string
  platform?: string | null
  client_version?: string | null
  min_version?: string | null
  message_en?: string | null
  message_fa?: string | null
}

type ManifestKind = 'desktop' | 'android'

/** The platform to check and its manifest; null outside the native host or on other systems. */
export function updateTarget(): { platform: NativePlatform; manifest: ManifestKind } | null {
  if (!isNativeHost() || typeof navigator === 'undefined') return null
  const platform = nativePlatformFromUserAgent(navigator.userAgent)
  if (!platform) return null
  return { platform, manifest: platform === 'android' ? 'android' : 'desktop' }
}

/** The change lines for a language: "fa" or else "en", falling back to the English list. */
export function pickChangelog(manifest: ReleaseManifest, locale: string): string[] {
  const changelog = manifest.changelog && typeof manifest.changelog === 'object' ? manifest.changelog : {}
  const language = locale === 'fa' ? 'fa' : 'en'
  const lines = changelog[language] || changelog.en
  if (!Array.isArray(lines)) return []
  return lines.map((line) => (line === null || line === undefined ? '' : String(line))).filter((line) => line)
}

/** The manifest's download address for a platform, or the app's default file. */
export function pickDownloadPath(manifest: ReleaseManifest, platform: NativePlatform): string {
  const offered = {
    android: manifest.apkUrl,
    windows: manifest.windowsUrl,
    macos: manifest.macosUrl,
    linux: manifest.linuxUrl,
  }[platform]
  return (typeof offered === 'string' && offered) || APPS_DOWNLOAD[platform].url
}

/** True when the user postponed exactly this version during this run. */
export function isVersionPostponed(version: string): boolean {
  return readSession(DISMISSED_VERSION_KEY) === version
}

/** Remember that the user postponed this version (for the rest of this run). */
export function postponeVersion(version: string): void {
  writeSession(DISMISSED_VERSION_KEY, version)
}

/** Hand a download address to the system browser; rejects when that fails. */
export function openUpdateDownload(url: string): Promise<void> {
  return openExternal(url)
}

function isNative(platform: string): platform is NativePlatform {
  return Object.hasOwn(APPS_DOWNLOAD, platform)
}

/** The forced update info for the service's update-required detail. */
export function requiredUpdateInfo(
  detail: UpdateRequiredDetail | null | undefined,
  locale = 'en',
): UpdateInfo {
  const given = detail ?? {}
  const platform = String(given.platform || getClientPlatform() || '').toLowerCase()

  const english = given.message_en || ''
  const persian = given.message_fa || ''
  const message = (locale === 'fa' ? persian : english) || english || persian

  let downloadPlatform = platform
  if (!isNative(downloadPlatform)) downloadPlatform = getClientPlatform()
  const downloadPath = isNative(downloadPlatform) ? APPS_DOWNLOAD[downloadPlatform].url : paths.apps
  const downloadUrl = resolveApiUrl(downloadPath)

  return {
    platform: platform || getClientPlatform(),
    currentVersion: given.client_version || getCurrentVersion(),
    remoteVersion: given.min_version || '',
    force: true,
    downloadUrl,
    apkUrl: downloadUrl,
    changelog: message ? [String(message)] : [],
    fromApi: true,
  }
}
