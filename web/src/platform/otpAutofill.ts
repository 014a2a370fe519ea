// Reads a one-time code from an incoming SMS through the browser's WebOTP
// facility. Inside the native host, or where WebOTP is missing, it yields nothing:
// the desktop host has no SMS to read.
//   const code = await listenForOtp(controller.signal) // a string, or null
import { isNativeHost } from './index'

interface OtpCredentialRequest extends CredentialRequestOptions {
  otp: { transport: string[] }
}

function webOtpAvailable(): boolean {
  return (
    typeof window !== 'undefined' &&
    'OTPCredential' in window &&
    window.isSecureContext === true &&
    typeof navigator !== 'undefined' &&
    typeof navigator.credentials?.get === 'function'
  )
}

/** The code of the next SMS meant for this site, or null (aborted, unsupported, failed). */
export async function listenForOtp(signal: AbortSignal): Promise<string | null> {
  if (signal.aborted || isNativeHost() || !webOtpAvailable()) return null
  try {
    const request: OtpCredentialRequest = { otp: { transport: ['sms'] }, signal }
    const credential = (await navigator.credentials.get(request)) as { code?: unknown } | null
    return typeof credential?.code === 'string' && credential.code ? credential.code : null
  } catch (error) {
    if (!signal.aborted && (error as { name?: unknown } | null)?.name !== 'AbortError') {
      console.warn('WebOTP listen failed', error)
    }
    return null
  }
}
