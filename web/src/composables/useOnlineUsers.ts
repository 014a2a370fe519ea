// The user screen's view of who is online: one snapshot when `start` is
// called (after the user list has loaded), then one every 12 s until the
// calling scope ends. Leaving before the first answer starts no timer, and a
// failed poll keeps the last snapshot.
//   const online = useOnlineUsers(); await admin.fetchUsers(); online.start()
//   online.isOnline(user.id), online.count.value
import { tryOnScopeDispose, useIntervalFn } from '@vueuse/core'
import { ref, shallowRef } from 'vue'
import { getOnlineUsers } from '@/api/admin'
import type { Id } from '@/api/types'

/** Time between two presence polls. */
export const PRESENCE_POLL_MS = 12_000

export function useOnlineUsers() {
  const count = ref(0)
  const ids = shallowRef(new Set<string>())
  let ended = false

  async function poll(): Promise<void> {
    try {
      const snapshot = await getOnlineUsers()
      if (ended) return
      count.value = typeof snapshot?.count === 'number' ? snapshot.count : 0
      ids.value = new Set((snapshot?.users ?? []).map((user) => String(user.id)))
    } catch {
      // Presence is a hint; a failed poll leaves the last snapshot showing.
    }
  }

  const timer = useIntervalFn(poll, PRESENCE_POLL_MS, { immediate: false })

  tryOnScopeDispose(() => {
    ended = true
    timer.pause()
  })

  /** Poll once, then every 12 s once that first poll has ended. */
  async function start(): Promise<void> {
    if (ended) return
    await poll()
    if (!ended) timer.resume()
  }

  return {
    count,
    ids,
    start,
    isOnline: (id: Id) => ids.value.has(String(id)),
  }
}
