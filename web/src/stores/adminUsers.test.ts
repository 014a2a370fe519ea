import { describe, expect, it } from 'vitest'
import { fakeHttp, fakeService } from '@/api/testing'
import type { AdminUserRecord } from '@/api/types'
import { aListedUser } from '@/testing/records'
import { freshStoresForEachTest } from '@/testing/session'
import { useAdminUsersStore } from './adminUsers'

const user = (id: string, fields: Partial<AdminUserRecord> = {}) => aListedUser({ id, ...fields })

freshStoresForEachTest()

describe('the user list', () => {
  it("takes the users and the service's total, sending the search only when it is set", async () => {
    const http = fakeHttp(() => ({
      data: { users: [user('u'), user('b', { is_blocked: true })], total: 9 },
    }))
    const users = useAdminUsersStore()
    await users.fetchUsers()
    await users.fetchUsers('0912')
    expect(http.mock.calls.map(([config]) => config.params)).toEqual([{}, { search: '0912' }])
    expect(users.userCount).toBe(9)
    expect(users.activeUsers.map((entry) => entry.id)).toEqual(['u'])
  })

  it('takes only the newest search: a slower answer to an earlier one changes nothing', async () => {
    let answerFirst: (value: { data: unknown }) => void = () => {}
    fakeService({
      'GET /admin/users': ({ params }) =>
        (params as { search?: string }).search === '0912'
          ? new Promise((resolve) => (answerFirst = resolve))
          : { data: { users: [user('new')], total: 1 } },
    })
    const users = useAdminUsersStore()
    const first = users.fetchUsers('0912')
    await users.fetchUsers('09121')
    answerFirst({ data: { users: [user('old')], total: 7 } })
    await first
    expect([users.users.map((entry) => entry.id), users.userCount, users.loading]).toEqual([
      ['new'],
      1,
      false,
    ])
  })

  it('a failed load keeps the list, says why and logs it', async () => {
    const users = useAdminUsersStore()
    fakeHttp(() => ({ data: { users: [user('u')], total: 1 } }))
    await users.fetchUsers()
    fakeHttp(() => ({ networkError: true }))
    await users.fetchUsers()
    expect(users.users).toHaveLength(1)
    expect([users.error, users.listError]).toEqual(['Failed to load users', 'Failed to load users'])
    expect(console.error).toHaveBeenCalledWith('[Admin] fetchUsers error:', expect.anything())
  })

  it.each([
    ['a detail text', { status: 409, data: { detail: 'Last admin' } }, 'Last admin'],
    ['no detail text', { status: 500, data: { detail: { code: 'x' } } }, 'Failed to update role'],
  ])('a change failing with %s leaves the listed user as it was', async (_case, answer, text) => {
    const users = useAdminUsersStore()
    users.users = [user('u')]
    fakeHttp(() => answer)
    expect(await users.updateUserRole('u', 'admin')).toBe(false)
    expect(users.error).toBe(text)
    expect(users.users[0].role).toBe('customer')
    expect(users.loading).toBe(false)
  })
})
