import { beforeEach, describe, expect, it } from 'vitest'
import { decodeJwtPayload, useAuthStore } from '@/stores/auth'
import { aUser, anAdmin } from './records'
import { freshPinia, signIn } from './session'

beforeEach(() => localStorage.clear())

describe('signIn', () => {
  it.each([
    ['customer', aUser(), false],
    ['admin', anAdmin(), true],
    [aUser({ id: 'u9', role: 'admin' }), aUser({ id: 'u9', role: 'admin' }), true],
  ] as const)(
    'signs %j in as a store built earlier and one built later both see it',
    (user, record, admin) => {
      const earlier = useAuthStore(freshPinia())
      expect(signIn(user)).toEqual(record)
      const later = useAuthStore(freshPinia())
      for (const auth of [earlier, later]) {
        expect([auth.isAuthenticated, auth.isAdmin, auth.user]).toEqual([true, admin, record])
        expect(decodeJwtPayload(auth.token)).toMatchObject({ sub: record.id, role: record.role })
      }
    },
  )

  it('signs out with null, in the store and in storage', () => {
    const auth = useAuthStore(freshPinia())
    signIn('customer')
    localStorage.setItem('refresh_token', 'r1')
    signIn(null)
    expect([auth.isAuthenticated, auth.user, auth.refreshToken]).toEqual([false, null, null])
    expect(useAuthStore(freshPinia()).isAuthenticated).toBe(false)
  })
})
