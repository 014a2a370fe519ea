// Starts the stand-in service for a contract test: a fresh data folder, the
// demo catalog, codes written to an outbox, on a free loopback port. The
// service binary is the one `make build` produced (QUILLMERE_SERVICE names
// another); the test stops the service and removes the folder afterwards.
import { spawn, type ChildProcess } from 'node:child_process'
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'

export const ADMIN_PHONE = '09120000000'

export interface StandIn {
  origin: string
  /** The last code the service sent to `phone`. */
  lastCode(phone: string): string
  stop(): Promise<void>
}

export const serviceBinary = resolve(process.env.QUILLMERE_SERVICE || '../build/service/quillmere-service')

/** Whether the binary is there; a run that names it explicitly must find it. */
export function standInAvailable(): boolean {
  if (existsSync(serviceBinary)) return true
  if (process.env.QUILLMERE_SERVICE) throw new Error(`no service binary at ${serviceBinary}`)
  return false
}

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer()
    server.once('error', fail)
    server.listen(0, '127.0.0.1', () => {
      const address = server.address()
      server.close(() => done(typeof address === 'object' && address ? address.port : 0))
    })
  })
}

async function waitForHealth(origin: string, service: ChildProcess): Promise<void> {
  const deadline = Date.now() + 20_000
  while (Date.now() < deadline) {
    if (service.exitCode !== null) throw new Error(`the service exited early (code ${service.exitCode})`)
    try {
      if ((await fetch(`${origin}/api/health`)).ok) return
    } catch {
      // not listening yet
    }
    await new Promise((done) => setTimeout(done, 100))
  }
  throw new Error(`the service did not answer on ${origin} in time`)
}

export async function startStandIn(): Promise<StandIn> {
  const dataDir = mkdtempSync(join(tmpdir(), 'quillmere-contract-'))
  const outbox = join(dataDir, 'otp-outbox.txt')
  const port = await freePort()
  const origin = `http://127.0.0.1:${port}`
  const service = spawn(
    serviceBinary,
    [
      '--listen',
      `127.0.0.1:${port}`,
      '--data-dir',
      join(dataDir, 'data'),
      '--seed-demo',
      '--otp-outbox',
      outbox,
      '--otp-cooldown',
      '0',
      '--otp-hourly-cap',
      '1000',
      '--admin-phone',
      ADMIN_PHONE,
      // Charges need the test payment page, which the service serves only when asked to.
      '--sandbox-payments',
    ],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  )
  const stop = async () => {
    if (service.exitCode === null) {
      const exited = new Promise((done) => service.once('exit', done))
      service.kill('SIGTERM')
      await exited
    }
    rmSync(dataDir, { recursive: true, force: true })
  }
  try {
    await waitForHealth(origin, service)
  } catch (error) {
    await stop()
    throw error
  }
  return {
    origin,
    lastCode(phone) {
      const lines = readFileSync(outbox, 'utf8').trim().split('\n').reverse()
      const line = lines.find((entry) => entry.startsWith(`${phone} `))
      if (!line) throw new Error(`no code was sent to ${phone}`)
      return line.slice(phone.length + 1)
    },
    stop,
  }
}
