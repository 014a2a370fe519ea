// Shared by the browser benchmarks: a stand-in service of their own on a fresh
// data folder with the demo catalog and codes written to an outbox file,
// signing in through that outbox, and the median of a run's samples.
import { spawn } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

export const ADMIN_PHONE = '09120000000'

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

/** A loopback address ("127.0.0.1:port") on a port free right now. */
export function freeLoopbackHost() {
  return new Promise((done, fail) => {
    const probe = createServer()
    probe.once('error', fail)
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address()
      probe.close(() => done(`127.0.0.1:${port}`))
    })
  })
}

/**
 * Starts the service of `buildDir` listening on `host` ("127.0.0.1:port") and
 * serving `siteDir`; resolves once it answers its health check. `stop()` ends
 * it and removes its data folder.
 */
export async function startStandIn({ buildDir, siteDir, host }) {
  const dataDir = mkdtempSync(join(tmpdir(), 'quillmere-bench-'))
  const outbox = join(dataDir, 'otp-outbox.txt')
  const origin = `http://${host}`
  const child = spawn(
    join(buildDir, 'service/quillmere-service'),
    [
      '--listen', host,
      '--data-dir', join(dataDir, 'data'),
      '--site-dir', siteDir,
      '--seed-demo',
      '--sandbox-payments',
      '--otp-outbox', outbox,
      '--admin-phone', ADMIN_PHONE,
      '--otp-cooldown', '0',
    ],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  )
  const stop = async () => {
    if (child.exitCode === null) {
      const exited = new Promise((done) => child.once('exit', done))
      child.kill('SIGTERM')
      await exited
    }
    rmSync(dataDir, { recursive: true, force: true })
  }
  for (let tries = 0; tries < 300; tries++) {
    try {
      if ((await fetch(`${origin}/api/health`)).ok) return { origin, outbox, stop }
    } catch {
      // not listening yet
    }
    await sleep(100)
  }
  await stop()
  throw new Error('the service did not start')
}

async function postJson(origin, path, body) {
  const response = await fetch(origin + path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  })
  if (!response.ok) throw new Error(`POST ${path}: ${response.status}`)
  return response.json()
}

/** Signs `phone` in (registering it as `name` when new) with the code the stand-in wrote to its outbox; answers the session. */
export async function signInByOutbox(service, phone, name) {
  await postJson(service.origin, '/api/auth/otp/request', { channel: 'phone', phone })
  const line = readFileSync(service.outbox, 'utf8')
    .trim()
    .split('\n')
    .reverse()
    .find((entry) => entry.startsWith(`${phone} `))
  return postJson(service.origin, '/api/auth/otp/verify', {
    channel: 'phone',
    phone,
    code: line.slice(phone.length + 1),
    name,
  })
}
