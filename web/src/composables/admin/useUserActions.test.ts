import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeService, type FakeAnswer } from '@/api/testing'
import type { AdminUserRecord } from '@/api/types'
import { setI18nLocale } from '@/plugins/i18n'
import { useAdminUsersStore } from '@/stores/adminUsers'
import { aLibraryEntry, aListedUser } from '@/testing/records'
import { freshPinia } from '@/testing/session'
import { useUserActions } from './useUserActions'

const user = (fields: Partial<AdminUserRecord> = {}) =>
  aListedUser({ id: '7', name: 'Sara', phone: '989121112233', email: 'sara@example.com', ...fields })

beforeEach(() => {
  setI18nLocale('en')
  freshPinia()
})

describe('changes behind the confirmation', () => {
  it('a role change is sent only on confirm and updates the user on screen', async () => {
    const service = fakeService({ 'PATCH /admin/users/7/role': { data: { id: '7', role: 'admin' } } })
    const users = useAdminUsersStore()
    users.users = [user()]
    const actions = useUserActions()

    actions.askRole(users.users[0])
    expect(actions.confirmation).toMatchObject({
      open: true,
      title: 'Make admin?',
      message: 'Grant admin access to 09121112233?',
      icon: 'mdi:shield-crown-outline',
    })
    actions.cancel()
    expect(service.calls).toHaveLength(0)

    actions.askRole(users.users[0])
    await actions.confirm()
    expect(service.requests.map(({ call, body }) => [call, body])).toEqual([
      ['PATCH /admin/users/7/role', { role: 'admin' }],
    ])
    expect(users.users[0].role).toBe('admin')
  })

  it.each([
    [user({ phone: null }), 'Block sara@example.com? They will not be able to sign in.'],
    [user({ phone: null, email: null }), 'Block Sara? They will not be able to sign in.'],
    [user({ phone: null, email: null, name: null }), 'Block —? They will not be able to sign in.'],
  ])('names %j by its identity label', (target, message) => {
    const actions = useUserActions()
    actions.askBlock(target)
    expect(actions.confirmation.message).toBe(message)
  })

  it('a cleared balance asks for 0 and sends 0 with the balance shown, after closing the balance dialog', async () => {
    const service = fakeService({ 'PATCH /admin/users/7/balance': { data: { id: '7', balance: 0 } } })
    const actions = useUserActions()
    actions.openBalance(user({ balance: 2_500_000 }))
    expect(actions.balance.value).toBe(2_500_000)
    actions.balance.value = ''
    actions.saveBalance()
    expect(actions.balance.open).toBe(false)
    expect(actions.confirmation.message).toBe('Set balance for 09121112233 to 0 Rials?')
    await actions.confirm()
    expect(service.requests[0].params).toEqual({ balance: 0, expected_balance: 2_500_000 })
    expect(service.requests[0].body).toBeUndefined()
  })

  it.each<[string, FakeAnswer, string]>([
    [
      'moved since it was shown (409)',
      { status: 409, data: { detail: 'Balance changed' } },
      'This balance was changed elsewhere after the list was loaded. Reload the list and try again.',
    ],
    ['refused with a text', { status: 400, data: { detail: 'Too large' } }, 'Too large'],
    ['refused without one', { status: 500, data: {} }, 'Failed to update balance'],
  ])('a balance %s is not taken, and the banner says why', async (_case, answer, text) => {
    fakeService({ 'PATCH /admin/users/7/balance': answer })
    const users = useAdminUsersStore()
    users.users = [user({ balance: 1_000_000 })]
    const actions = useUserActions()
    actions.openBalance(users.users[0])
    actions.balance.value = 3_000_000
    actions.saveBalance()
    await actions.confirm()
    expect([users.users[0].balance, users.error]).toEqual([1_000_000, text])
  })
})

describe('the password dialog', () => {
  it('checks locally before asking, and never sends a short or mismatched pair', () => {
    const service = fakeService({})
    const actions = useUserActions()
    actions.openPassword(user())
    Object.assign(actions.password, { password: '1234567', repeated: 'other' })
    actions.savePassword()
    expect(actions.password.error).toBe('Password must be at least 8 characters')
    Object.assign(actions.password, { password: '12345678', repeated: '12345679' })
    actions.savePassword()
    expect(actions.password.error).toBe('Passwords do not match')
    expect(actions.confirmation.open).toBe(false)
    expect(service.calls).toHaveLength(0)
  })

  it('a service failure reopens the dialog with both fields and the service text', async () => {
    const service = fakeService({
      'PATCH /admin/users/7/password': { status: 422, data: { detail: 'Too common' } },
    })
    const actions = useUserActions()
    actions.openPassword(user())
    Object.assign(actions.password, { password: 'correct horse', repeated: 'correct horse' })
    actions.savePassword()
    expect(actions.password.open).toBe(false)
    expect(actions.confirmation.title).toBe('Set new password?')
    await actions.confirm()
    expect(service.requests[0].body).toEqual({ new_password: 'correct horse' })
    expect(actions.password).toMatchObject({
      open: true,
      password: 'correct horse',
      repeated: 'correct horse',
      error: 'Too common',
    })
  })

  it('cancelling the question drops the typed password and does not reopen', async () => {
    const service = fakeService({})
    const actions = useUserActions()
    actions.openPassword(user())
    Object.assign(actions.password, { password: 'correct horse', repeated: 'correct horse' })
    actions.savePassword()
    actions.cancel()
    await actions.confirm()
    expect(service.calls).toHaveLength(0)
    expect(actions.password).toMatchObject({ open: false, password: '', repeated: '' })
  })
})

describe('the library dialog', () => {
  it.each([
    [{ data: [aLibraryEntry()] }, 1, null],
    [{ status: 500, data: { detail: { code: 'x' } } }, 0, 'Failed to load user library'],
    [{ status: 404, data: { detail: 'No such user' } }, 0, 'No such user'],
  ])('answer %j shows %i entries and error %j', async (answer, count, error) => {
    fakeService({ 'GET /admin/users/7/library': answer })
    const actions = useUserActions()
    const loading = actions.openLibrary(user())
    expect(actions.library).toMatchObject({ open: true, loading: true, entries: [], error: null })
    await loading
    expect(actions.library.entries).toHaveLength(count)
    expect(actions.library.error).toBe(error)
    expect(actions.library.loading).toBe(false)
  })

  it('drops a late answer for the user shown before', async () => {
    let answerFirst: ((answer: FakeAnswer) => void) | null = null
    fakeService({
      'GET /admin/users/7/library': () => new Promise<FakeAnswer>((resolve) => (answerFirst = resolve)),
      'GET /admin/users/8/library': { data: [] },
    })
    const actions = useUserActions()
    const first = actions.openLibrary(user())
    await actions.openLibrary(user({ id: '8' }))
    await vi.waitFor(() => expect(answerFirst).not.toBeNull())
    answerFirst!({ data: [aLibraryEntry()] })
    await first
    expect(actions.library).toMatchObject({ loading: false, entries: [], error: null })
    expect(actions.library.user?.id).toBe('8')
  })
})
