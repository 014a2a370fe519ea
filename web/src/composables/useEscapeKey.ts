// Calls a handler when Escape is pressed while a condition holds.
//   useEscapeKey(() => props.open, () => emit('close'))
// The window listener exists only while the condition is true and is always
// removed when the calling component (or effect scope) goes away.
import { getCurrentScope, onScopeDispose, toValue, watch, type MaybeRefOrGetter } from 'vue'

export function useEscapeKey(active: MaybeRefOrGetter<boolean>, handler: (event: KeyboardEvent) => void): void {
  let listening = false

  function onKeyDown(event: KeyboardEvent): void {
    if (event.key !== 'Escape') return
    event.preventDefault()
    handler(event)
  }

  function listen(on: boolean): void {
    if (typeof window === 'undefined' || on === listening) return
    if (on) window.addEventListener('keydown', onKeyDown)
    else window.removeEventListener('keydown', onKeyDown)
    listening = on
  }

  const stop = watch(() => Boolean(toValue(active)), listen, { immediate: true })

  if (getCurrentScope()) {
    onScopeDispose(() => {
      stop()
      listen(false)
    })
  }
}
