// Plays the basket's "added" animation: whenever the pulse counter changes to a
// new non-zero value, `pulsing` is true for 520 ms (restarted on the next frame
// when a pulse is still playing). Nothing moves when reduced motion is asked for.
import { onScopeDispose, ref, watch, type Ref } from 'vue'

export const CART_PULSE_MS = 520

function prefersReducedMotion(): boolean {
  try {
    return window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false
  } catch {
    return false
  }
}

export function useCartPulse(counter: Readonly<Ref<number>>): Readonly<Ref<boolean>> {
  const pulsing = ref(false)
  let timer: ReturnType<typeof setTimeout> | undefined
  let frame: number | undefined

  function start(): void {
    pulsing.value = true
    timer = setTimeout(() => {
      pulsing.value = false
      timer = undefined
    }, CART_PULSE_MS)
  }

  watch(counter, (value, previous) => {
    if (!value || value === previous || typeof window === 'undefined' || prefersReducedMotion()) return
    clearTimeout(timer)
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
    clearTimeout(timer)
    if (frame !== undefined) cancelAnimationFrame(frame)
  })

  return pulsing
}
