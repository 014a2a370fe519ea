// The update check: once per start, inside the native host, read the release
// manifest for this platform and say whether a newer version is offered.
//
//   const info = await checkForAppUpdate(locale.current)
//   if (info) appUpdate.show(info)
import { fetchManifest } from '@/api/releases'
import { resolveApiUrl } from '@/platform'
import {
  isVersionPostponed,
  pickChangelog,
  pickDownloadPath,
  updateTarget,
  type UpdateInfo,
} from '@/platform/appUpdate'
import { compareVersions, getAppVersion } from '@/platform/appVersion'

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

  const manifest = await fetchManifest(target.manifest)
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
