// Marks that could not reach the service, kept in local storage per user and
// book so that closing the reader (or the app) loses none of them: they are
// sent when the book is next opened. The reader says once, in a passing
// status, that marks are waiting, and once that they have been sent.
//   const unsent = useUnsentMarks(unsentMarksKey(user.id, bookId))
//   const sync = createAnnotationSync({ …, onPendingChange: unsent.keep, onSendFailed: unsent.waiting })
//   const kept = unsent.kept()   // what an earlier visit left, or null
import { useTimeoutFn } from '@vueuse/core'
import { ref } from 'vue'
import { readLocal, removeLocal, writeLocal } from '@/platform/storage'
import { type UnsentMarks, hasUnsentMarks, readUnsentMarks } from '@/domain/reader/unsentMarks'

/** How long a notice stays before it fades. */
export const UNSENT_NOTICE_MS = 5000

export type UnsentNotice = 'waiting' | 'sent' | null

/** `storageKey` null (nobody signed in) keeps nothing but still gives the notices. */
export function useUnsentMarks(storageKey: string | null) {
  const notice = ref<UnsentNotice>(null)
  let waitingSaid = false
  const fade = useTimeoutFn(() => (notice.value = null), UNSENT_NOTICE_MS, { immediate: false })

  function say(next: Exclude<UnsentNotice, null>) {
    notice.value = next
    fade.start()
  }

  return {
    notice,

    /** What an earlier visit could not send, or null. */
    kept(): UnsentMarks | null {
      return storageKey ? readUnsentMarks(readLocal(storageKey)) : null
    },

    /** Keep what is not sent yet (nothing kept once all is sent); ends a wait with its notice. */
    keep(pending: UnsentMarks): void {
      const waiting = hasUnsentMarks(pending)
      if (storageKey) {
        if (waiting) writeLocal(storageKey, JSON.stringify(pending))
        else removeLocal(storageKey)
      }
      if (waitingSaid && !waiting) {
        waitingSaid = false
        say('sent')
      }
    },

    /** Some marks wait to be sent: said once until they have been. */
    waiting(): void {
      if (waitingSaid) return
      waitingSaid = true
      say('waiting')
    },
  }
}

export type UnsentMarksKeeper = ReturnType<typeof useUnsentMarks>
