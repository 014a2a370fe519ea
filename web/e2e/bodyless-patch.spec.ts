// Calls the user screen makes without a body (setting a balance, blocking) as
// Chromium itself sends them: with neither Content-Length nor a chunked body.
import { expect, test } from '@playwright/test'
import { E2E_ADMIN_PHONE } from './origin'
import { signIn } from './session'

test.describe('body-less calls from the browser', () => {
  test('an administrator sets a balance and blocks a user with PATCH requests that carry no body', async ({
    page,
    request,
  }) => {
    const admin = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
    const customer = await signIn(request, '09121239876', 'Balance Tester')
    const userId = String(customer.user.id)
    await page.goto('/')

    const pending: Array<Promise<Record<string, string>>> = []
    page.on('request', (call) => {
      if (call.method() === 'PATCH') pending.push(call.allHeaders())
    })
    const answers = await page.evaluate(
      async ({ token, id }) => {
        const patch = async (path: string) => {
          const answer = await fetch(path, { method: 'PATCH', headers: { Authorization: `Bearer ${token}` } })
          return { status: answer.status, body: await answer.json() }
        }
        return [
          await patch(`/api/admin/users/${id}/balance?balance=2500000`),
          await patch(`/api/admin/users/${id}/block?blocked=true`),
        ]
      },
      { token: admin.access_token, id: userId },
    )

    expect(answers).toEqual([
      { status: 200, body: { id: userId, balance: 2_500_000 } },
      { status: 200, body: { id: userId, is_blocked: true } },
    ])
    const sent = await Promise.all(pending)
    expect(sent).toHaveLength(2)
    // What makes these calls different from the API tests' (Node adds Content-Length: 0).
    for (const headers of sent) expect(headers['content-length']).toBeUndefined()

    const record = await request.get(`/api/admin/users/${userId}`, {
      headers: { Authorization: `Bearer ${admin.access_token}` },
    })
    expect(await record.json()).toMatchObject({ balance: 2_500_000, is_blocked: true })
  })
})
