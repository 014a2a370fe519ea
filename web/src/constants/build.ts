// Settings fixed when the interface is built (see vite.config.ts). Code reads
// them through the platform facade (src/platform), which applies the fallbacks.

/** The configured origin of the site and the service, without a trailing slash; may be empty. */
export const SITE_ORIGIN: string = __SITE_ORIGIN__

/** Every REST call goes below this address (normally SITE_ORIGIN + "/api"). */
export const API_BASE: string = __API_BASE__

/** The origin used when neither SITE_ORIGIN nor API_BASE yields one. */
export const FALLBACK_SITE_ORIGIN: string = __FALLBACK_SITE_ORIGIN__

/** The interface's own version. */
export const BUILD_VERSION: string = __APP_VERSION__

/** The service's host name, as users would type it into a browser. */
export const SERVICE_DOMAIN: string = hostOf(SITE_ORIGIN)

function hostOf(origin: string): string {
  try {
    return new URL(origin).hostname || origin
  } catch {
    return origin
  }
}
