// Starts reading the running version at boot, without waiting for it; the root
// component awaits `versionRefreshed()` before it checks for an update.
import { refreshAppVersion } from '@/platform/appVersion'
import type { BootModule } from './types'

let refreshed: Promise<unknown> = Promise.resolve()

/** Settles once the boot's version refresh is over; never rejects. */
export function versionRefreshed(): Promise<unknown> {
  return refreshed
}

export const install: BootModule = () => {
  if (import.meta.env.SSR) return
  refreshed = refreshAppVersion().catch(() => {
    // The build version stands in; the boot goes on.
  })
}
