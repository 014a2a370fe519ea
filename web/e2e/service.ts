// Starts the stand-in service on a loopback port with a fresh data folder, the
// demo catalog and a code outbox; `stop` ends it and removes the folder. A spec
// that needs a service set up differently (its own flags) starts one more and
// sends its page's service calls there with `routeApiTo`.
import { spawn } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import type { Page } from '@playwright/test'
import { E2E_ADMIN_PHONE } from './origin'

const serviceBinary = resolve(process.env.QUILLMERE_SERVICE || '../build/service/quillmere-service')
const siteDir = resolve(process.env.QUILLMERE_E2E_SITE || 'dist-e2e')

export interface RunningService {
  origin: string
  outbox: string
  stop(): Promise<void>
}

/** A port nobody listens on right now, chosen by the system. */
export function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const probe = createServer()
    probe.once('error', fail)
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address() as { port: number }
      probe.close(() => done(port))
    })
  })
}

async function waitForHealth(origin: string, deadline: number, exited: () => string | null): Promise<void> {
  while (Date.now() < deadline) {
    const failure = exited()
    if (failure) throw new Error(failure)
    try {
      const response = await fetch(`${origin}/api/health`)
      if (response.ok) return
    } catch {
      // not listening yet
    }
    await new Promise((done) => setTimeout(done, 100))
  }
  throw new Error(`the service did not answer on ${origin} in time`)
}

/** Start a service on `port`; `flags` come after the common ones and may override them. */
export async function startService(port: number, flags: string[] = []): Promise<RunningService> {
  const dataDir = mkdtempSync(join(tmpdir(), 'quillmere-e2e-'))
  const outbox = join(dataDir, 'otp-outbox.txt')
  const origin = `http://127.0.0.1:${port}`
  const service = spawn(
    serviceBinary,
    [
      '--listen',
      `127.0.0.1:${port}`,
      '--data-dir',
      join(dataDir, 'data'),
      '--site-dir',
      siteDir,
      '--seed-demo',
      '--sandbox-payments',
      '--otp-outbox',
      outbox,
      '--admin-phone',
      E2E_ADMIN_PHONE,
      ...flags,
    ],
    { stdio: ['ignore', 'inherit', 'inherit'] },
  )
  let exitText: string | null = null
  service.on('exit', (code, signal) => {
    exitText = `the service exited early (code ${code}, signal ${signal}); is port ${port} in use?`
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
    await waitForHealth(origin, Date.now() + 15_000, () => exitText)
  } catch (error) {
    await stop()
    throw error
  }
  return { origin, outbox, stop }
}

/**
 * Send every service call of `page` (page images included) to the service at
 * `origin` instead of the run's own, which still serves the interface: the
 * interface is built for the run's origin and keeps calling it.
 */
export async function routeApiTo(page: Page, origin: string): Promise<void> {
  await page.route('**/api/**', async (route) => {
    const { pathname, search } = new URL(route.request().url())
    await route.fulfill({ response: await route.fetch({ url: `${origin}${pathname}${search}` }) })
  })
}
