// Signs a test user in through the service's real code sign-in: asks for a
// code, reads it from the service's outbox file and verifies it. The page then
// starts with the answer's tokens and user in local storage, as after a sign-in.
import { readFileSync } from 'node:fs'
import { expect, type APIRequestContext, type Page } from '@playwright/test'

interface TokenAnswer {
  access_token: string
  refresh_token: string
  user: Record<string, unknown>
}

/** The last code the service sent to `phone`, read from its outbox. */
export function lastCodeFor(phone: string, outbox = process.env.QUILLMERE_E2E_OUTBOX): string {
  if (!outbox) throw new Error('the end-to-end set-up did not name an outbox')
  const lines = readFileSync(outbox, 'utf8').trim().split('\n')
  const line = lines.reverse().find((entry) => entry.startsWith(`${phone} `))
  if (!line) throw new Error(`no code was sent to ${phone}`)
  return line.slice(phone.length + 1)
}

/** `outbox` names the code outbox of a service other than the run's own (its `request` goes there too). */
export async function signIn(
  request: APIRequestContext,
  phone: string,
  name: string,
  outbox?: string,
): Promise<TokenAnswer> {
  const sent = await request.post('/api/auth/otp/request', { data: { channel: 'phone', phone } })
  expect(sent.status()).toBe(200)
  const verified = await request.post('/api/auth/otp/verify', {
    data: { channel: 'phone', phone, code: lastCodeFor(phone, outbox), name },
  })
  expect(verified.status()).toBe(200)
  return (await verified.json()) as TokenAnswer
}

/** Makes every page of this test start signed in with the given answer. */
export async function startSignedIn(page: Page, answer: TokenAnswer): Promise<void> {
  await page.addInitScript((session) => {
    localStorage.setItem('access_token', session.access_token)
    localStorage.setItem('refresh_token', session.refresh_token)
    localStorage.setItem('user', JSON.stringify(session.user))
  }, answer)
}

/**
 * Wait until the interface has taken over the page. Prerendered pages show
 * their controls before that, and a click on them does nothing until then.
 */
export async function interfaceReady(page: Page): Promise<void> {
  await page.waitForFunction(() =>
    Boolean((document.querySelector('#app') as { __vue_app__?: unknown } | null)?.__vue_app__),
  )
}

/** The id of the catalog entry of `kind` titled exactly `title`. */
export async function idOf(
  request: APIRequestContext,
  kind: 'books' | 'packages',
  title: string,
): Promise<string> {
  const answer = await request.get(`/api/${kind}`, { params: { search: title, limit: 20 } })
  const items = ((await answer.json()) as Record<string, Array<{ id: string; title: string }>>)[kind]
  const item = items.find((candidate) => candidate.title === title)
  if (!item) throw new Error(`the demo catalog has no ${kind} entry "${title}"`)
  return String(item.id)
}
