// The release manifests the update check reads. They sit below the site's
// origin (the service's answer first, the static file as the fallback), so they
// are asked for by full address through the one client.
import { siteOrigin } from '@/platform'
import type { ReleaseManifest } from '@/platform/appUpdate'
import { apiClient } from './client'

export type ManifestKind = 'desktop' | 'android'

/** Manifest addresses below the site origin, in the order they are tried. */
export const MANIFEST_PATHS: Readonly<Record<ManifestKind, readonly string[]>> = Object.freeze({
  desktop: Object.freeze(['/api/app/desktop-release', '/cdn/desktop-release.json']),
  android: Object.freeze(['/api/app/android-release', '/cdn/android-release.json']),
})

/** The first manifest that answers, trying each address in turn; null when none does. */
export async function fetchManifest(kind: ManifestKind): Promise<ReleaseManifest | null> {
  for (const path of MANIFEST_PATHS[kind]) {
    const address = siteOrigin() + path
    try {
      const { data } = await apiClient.get<unknown>(address, { headers: { Accept: 'application/json' } })
      if (data && typeof data === 'object') return data as ReleaseManifest
      throw new Error('manifest is not an object')
    } catch (error) {
      console.warn('appUpdate: manifest fetch failed', address, error)
    }
  }
  return null
}
