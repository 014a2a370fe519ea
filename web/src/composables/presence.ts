// The presence heartbeat, started from here only and always sent through the
// auth store (which sends nothing when signed out and ignores failures).
//   sendPresenceHeartbeat()                 // the root's one beat after mounting
//   const beat = usePresenceHeartbeat()     // the dashboard layout
//   beat.start() ... beat.stop()            // a beat at once, then every 30 s
import { useIntervalFn } from '@vueuse/core'
import { useAuthStore } from '@/stores/auth'

/** Time between two presence heartbeats. */
export const HEARTBEAT_MS = 30_000

/** One heartbeat, without waiting for it. */
export function sendPresenceHeartbeat(): void {
  void useAuthStore().sendHeartbeat()
}

/** A beat at `start` and every 30 s until `stop` or the caller's scope ends. */
export function usePresenceHeartbeat(): { start(): void; stop(): void } {
  const auth = useAuthStore()
  const { pause, resume } = useIntervalFn(() => void auth.sendHeartbeat(), HEARTBEAT_MS, {
    immediate: false,
    immediateCallback: true,
  })
  return { start: resume, stop: pause }
}
