// Settings fixed when the interface is built (see vite.config.ts).

/** The service's origin, without a trailing slash. */
export const SITE_ORIGIN: string = __SITE_ORIGIN__

/** Every REST call goes below this address. */
export const API_BASE = `${SITE_ORIGIN}/api`

/** The interface's own version. */
export const BUILD_VERSION: string = __APP_VERSION__
