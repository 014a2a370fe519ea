// The sign-in screen's SMS code listener and its rules: a new start aborts the
// running one; whatever the user types wins over a code that arrives later; an
// aborted listener never delivers.
//   const listener = useOtpListener((code) => fillAndVerify(code))
//   listener.start()   // after a code was sent to a phone
//   listener.userTyped() // on the first input into the code field
import { onScopeDispose, ref } from 'vue'
import { listenForOtp } from '@/platform/otpAutofill'

export function useOtpListener(deliver: (code: string) => void) {
  /** The user has typed into the code field since the last code request. */
  const typedByHand = ref(false)
  let running: AbortController | null = null

  function abort(): void {
    running?.abort()
    running = null
  }

  /** Listen for the next code, unless the user has already typed one. */
  function start(): void {
    abort()
    if (typedByHand.value) return
    const own = new AbortController()
    running = own
    void listenForOtp(own.signal).then((code) => {
      if (!code || own.signal.aborted || typedByHand.value) return
      if (running === own) running = null
      deliver(code)
    })
  }

  function userTyped(): void {
    if (typedByHand.value) return
    typedByHand.value = true
    abort()
  }

  /** Stop listening and forget the typing, for a fresh code request or identifier. */
  function reset(): void {
    abort()
    typedByHand.value = false
  }

  onScopeDispose(abort)

  return { typedByHand, start, abort, userTyped, reset }
}
