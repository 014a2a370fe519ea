// Starts the service for the whole run and returns the teardown that stops it
// and removes its data folder, also after failures.
import { E2E_PORT } from './origin'
import { startService } from './service'

export default async function globalSetup(): Promise<() => Promise<void>> {
  const service = await startService(E2E_PORT, [
    // Tests sign in many times from one address: no cooldown, a generous cap.
    '--otp-cooldown',
    '0',
    '--otp-hourly-cap',
    '1000',
  ])
  // Workers start after this set-up and inherit the environment.
  process.env.QUILLMERE_E2E_OUTBOX = service.outbox
  return service.stop
}
