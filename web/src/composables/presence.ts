// The presence heartbeat as the shell sends it: with this client's platform,
// without waiting, and with failures ignored (nothing is retried).
import { sendHeartbeat } from '@/api/auth'
import { getClientPlatform } from '@/platform'

export function sendPresenceHeartbeat(): void {
  sendHeartbeat(getClientPlatform()).catch(() => {
    // Presence is best effort.
  })
}
