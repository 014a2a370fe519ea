// A whole-second countdown, as the resend timer of the sign-in screen uses it.
// `onFinish` runs whenever the count reaches 0, also when started at 0.
import { ref } from 'vue'
import { useIntervalFn } from '@vueuse/core'

export function useCountdown(onFinish: () => void) {
  const seconds = ref(0)
  const timer = useIntervalFn(
    () => {
      seconds.value = Math.max(0, seconds.value - 1)
      if (seconds.value === 0) finish()
    },
    1000,
    { immediate: false },
  )

  function finish(): void {
    timer.pause()
    onFinish()
  }

  /** Count down from `from` (non-numbers count as 0), replacing any running count. */
  function start(from: unknown): void {
    timer.pause()
    seconds.value = typeof from === 'number' && Number.isFinite(from) ? Math.max(0, Math.floor(from)) : 0
    if (seconds.value === 0) finish()
    else timer.resume()
  }

  return { seconds, start, stop: timer.pause }
}
