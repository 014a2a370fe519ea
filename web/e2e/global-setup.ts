// Starts the service with a fresh data folder for the whole run and returns
// the teardown that stops it and removes the folder, also after failures.
import { spawn } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { E2E_ADMIN_PHONE, E2E_ORIGIN, E2E_PORT } from './origin'

const serviceBinary = resolve(process.env.QUILLMERE_SERVICE || '../build/service/quillmere-service')
const siteDir = resolve(process.env.QUILLMERE_E2E_SITE || 'dist-e2e')

async function waitForHealth(deadline: number, exited: () => string | null): Promise<void> {
  while (Date.now() < deadline) {
    const failure = exited()
    if (failure) throw new Error(failure)
    try {
      const response = await fetch(`${E2E_ORIGIN}/api/health`)
      if (response.ok) return
    } catch {
      // not listening yet
    }
    await new Promise((done) => setTimeout(done, 100))
  }
  throw new Error(`the service did not answer on ${E2E_ORIGIN} in time`)
}

export default async function globalSetup(): Promise<() => Promise<void>> {
  const dataDir = mkdtempSync(join(tmpdir(), 'quillmere-e2e-'))
  const outbox = join(dataDir, 'otp-outbox.txt')
  // Workers start after this set-up and inherit the environment.
  process.env.QUILLMERE_E2E_OUTBOX = outbox
  const service = spawn(
    serviceBinary,
    [
      '--listen',
      `127.0.0.1:${E2E_PORT}`,
      '--data-dir',
      join(dataDir, 'data'),
      '--site-dir',
      siteDir,
      '--seed-demo',
      '--otp-outbox',
      outbox,
      // Tests sign in many times from one address: no cooldown, a generous cap.
      '--otp-cooldown',
      '0',
      '--otp-hourly-cap',
      '1000',
      '--admin-phone',
      E2E_ADMIN_PHONE,
    ],
    { stdio: ['ignore', 'inherit', 'inherit'] },
  )
  let exitText: string | null = null
  service.on('exit', (code, signal) => {
    exitText = `the service exited early (code ${code}, signal ${signal}); is port ${E2E_PORT} in use?`
  })
  service.on('error', (error) => {
    exitText = `the service could not start: ${error.message}`
  })

  const stop = async () => {
    if (service.exitCode === null && service.signalCode === null) {
      const exited = new Promise((done) => service.once('exit', done))
      service.kill('SIGTERM')
      const timer = setTimeout(() => service.kill('SIGKILL'), 5000)
      await exited
      clearTimeout(timer)
    }
    rmSync(dataDir, { recursive: true, force: true })
  }

  try {
    await waitForHealth(Date.now() + 15_000, () => exitText)
  } catch (error) {
    await stop()
    throw error
  }
  return stop
}
