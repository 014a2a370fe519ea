// The store container and the signed-in state for tests, set up the way the
// boot and a real session do: a fresh container wired to the API client, and
// a session that lives in storage, where the auth store reads it.
//   freshPinia()
//   signIn('admin')           // or 'customer', a user record, or null to sign out
import { createPinia, setActivePinia, type Pinia } from 'pinia'
import { afterEach, beforeEach, vi } from 'vitest'
import type { UserRecord } from '@/api/types'
import { setI18nLocale } from '@/plugins/i18n'
import { removeLocal, writeLocal } from '@/platform/storage'
import { ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY, USER_KEY, useAuthStore } from '@/stores/auth'
import { connectApiClient } from '@/stores/session'
import { aUser, anAdmin } from './records'

/** Who is signed in: a standard customer or administrator, a given record, or nobody. */
export type TestUser = 'customer' | 'admin' | UserRecord | null

/** A new store container, made active and handed to the API client as its session owner. */
export function freshPinia(): Pinia {
  const pinia = createPinia()
  setActivePinia(pinia)
  connectApiClient(pinia)
  return pinia
}

/** An unsigned JWT carrying `claims`, in the URL-safe alphabet without padding. */
export function jwt(claims: object): string {
  const bytes = new TextEncoder().encode(JSON.stringify(claims))
  const base64 = btoa(String.fromCharCode(...bytes))
  return `eyJhbGciOiJIUzI1NiJ9.${base64.replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')}.signature`
}

function userRecord(user: TestUser): UserRecord | null {
  if (user === 'customer') return aUser()
  if (user === 'admin') return anAdmin()
  return user
}

/**
 * Store a session for `user` (or remove it for null) and bring the auth store
 * of `pinia` (the active one by default) up to date with it. Yields the user record.
 * A refresh token is left to the tests about renewing: nothing else needs one.
 */
export function signIn(user: TestUser, pinia?: Pinia): UserRecord | null {
  const record = userRecord(user)
  if (record) {
    const { id, email, phone, name, role } = record
    writeLocal(ACCESS_TOKEN_KEY, jwt({ sub: id, email, phone, name, role }))
    writeLocal(USER_KEY, JSON.stringify(record))
  } else {
    for (const key of [ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY, USER_KEY]) removeLocal(key)
  }
  // A store built before this read storage already; read it again as a restart would.
  const auth = useAuthStore(pinia)
  auth.syncTokenFromStorage()
  auth.user = record && { ...record }
  return record
}

/**
 * Every test of the calling file starts signed out, in English, with a fresh
 * store container; the failures the stores log to the console stay quiet.
 */
export function freshStoresForEachTest(): void {
  beforeEach(() => {
    localStorage.clear()
    setI18nLocale('en')
    freshPinia()
    vi.spyOn(console, 'error').mockImplementation(() => {})
  })
  afterEach(() => {
    vi.restoreAllMocks()
  })
}
