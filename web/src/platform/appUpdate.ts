// The update check: once per start, inside the native host, fetch the release
// manifest for this platform and say whether a newer version is offered. Also
// builds the forced-update info from the service's update-required answer.
//
//   const info = await checkForAppUpdate(locale.current)
//   if (info) appUpdate.show(info)
import { getAppVersion, getCurrentVersion, compareVersions } from './appVersion'
import {
  APPS_DOWNLOAD,
  getClientPlatform,
  isNativeHost,
  nativePlatformFromUserAgent,
  openExternal,
  resolveApiUrl,
  siteOrigin,
  type NativePlatform,
} from './index'
import { readSession, writeSession } from './storage'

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

/** Manifest addresses below the site origin, in the order they are tried. */
export const MANIFEST_PATHS: Readonly<Record<ManifestKind, readonly string[]>> = Object.freeze({
  desktop: Object.freeze(['/api/app/desktop-release', '/cdn/desktop-release.json']),
  android: Object.freeze(['/api/app/android-release', '/cdn/android-release.json']),
})

/** The platform to check and its manifest; null outside the native host or on other systems. */
export function updateTarget(): { platform: NativePlatform; manifest: ManifestKind } | null {
  if (!isNativeHost() || typeof navigator === 'undefined') return null
  const platform = nativePlatformFromUserAgent(navigator.userAgent)
  if (!platform) return null
  return { platform, manifest: platform === 'android' ? 'android' : 'desktop' }
}

/** Fetch the first manifest that answers, trying each address in turn; null when none does. */
export async function fetchManifest(paths: readonly string[]): Promise<ReleaseManifest | null> {
  for (const path of paths) {
    const address = siteOrigin() + path
    try {
      const response = await fetch(address, { headers: { Accept: 'application/json' }, cache: 'no-store' })
      if (!response.ok) throw new Error(`manifest HTTP ${response.status}`)
      const manifest: unknown = await response.json()
      if (manifest && typeof manifest === 'object') return manifest as ReleaseManifest
      throw new Error('manifest is not an object')
    } catch (error) {
      console.warn('appUpdate: manifest fetch failed', address, error)
    }
  }
  return null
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

/** Ask whether a newer release is offered for this platform. Null when not, or on any failure. */
export async function checkForAppUpdate(locale = 'en'): Promise<UpdateInfo | null> {
  const target = updateTarget()
  if (!target) return null

  let currentVersion: string
  try {
    currentVersion = await getAppVersion()
  } catch (error) {
    console.warn('appUpdate: getVersion failed', error)
    return null
  }

  const manifest = await fetchManifest(MANIFEST_PATHS[target.manifest])
  if (!manifest) return null

  const remoteVersion = typeof manifest.version === 'string' ? manifest.version : ''
  if (!remoteVersion || compareVersions(remoteVersion, currentVersion) <= 0) return null

  const force = Boolean(manifest.force)
  if (!force && isVersionPostponed(remoteVersion)) return null

  const downloadUrl = resolveApiUrl(pickDownloadPath(manifest, target.platform))
  const info: UpdateInfo = {
    platform: target.platform,
    currentVersion,
    remoteVersion,
    force,
    downloadUrl,
    apkUrl: downloadUrl,
    changelog: pickChangelog(manifest, locale),
  }
  if (manifest.releasedAt) info.releasedAt = manifest.releasedAt
  return info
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
  const downloadPath = isNative(downloadPlatform) ? APPS_DOWNLOAD[downloadPlatform].url : '/apps'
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
