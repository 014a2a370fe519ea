// Plays the basket's "added" animation: whenever the pulse counter changes to a
// new non-zero value, `pulsing` is true for 520 ms (restarted on the next frame
// when a pulse is still playing). Nothing moves when reduced motion is asked for.
import { useMediaQuery, useTimeoutFn } from '@vueuse/core'
import { onScopeDispose, ref, watch, type Ref } from 'vue'

export const CART_PULSE_MS = 520

export function useCartPulse(counter: Readonly<Ref<number>>): Readonly<Ref<boolean>> {
  const pulsing = ref(false)
  const reducedMotion = useMediaQuery('(prefers-reduced-motion: reduce)')
  const end = useTimeoutFn(() => (pulsing.value = false), CART_PULSE_MS, { immediate: false })
  let frame: number | undefined

  function start(): void {
    pulsing.value = true
    end.start()
  }

  watch(counter, (value, previous) => {
    if (!value || value === previous || typeof window === 'undefined' || reducedMotion.value) return
    end.stop()
    if (frame !== undefined) cancelAnimationFrame(frame)
    if (pulsing.value) {
      pulsing.value = false
      frame = requestAnimationFrame(() => {
        frame = undefined
        start()
      })
    } else {
      start()
    }
  })

  onScopeDispose(() => {
    if (frame !== undefined) cancelAnimationFrame(frame)
  })

  return pulsing
}
