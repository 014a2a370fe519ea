// Calls a handler when Escape is pressed while a condition holds.
//   useEscapeKey(() => props.open, () => emit('close'))
// The window listener exists only while the condition is true and is always
// removed when the calling component (or effect scope) goes away.
import { useEventListener } from '@vueuse/core'
import { toValue, type MaybeRefOrGetter } from 'vue'

export function useEscapeKey(
  active: MaybeRefOrGetter<boolean>,
  handler: (event: KeyboardEvent) => void,
): void {
  useEventListener(
    () => (typeof window !== 'undefined' && toValue(active) ? window : null),
    'keydown',
    (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.preventDefault()
      handler(event)
    },
  )
}
