import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeService, type FakeAnswer } from '@/api/testing'
import { setI18nLocale } from '@/plugins/i18n'
import { aUser } from '@/testing/records'
import { freshPinia, jwt, signIn } from '@/testing/session'
import { decodeJwtPayload, useAuthStore } from './auth'

const profile = aUser({ phone: '989121234567', avatar_url: '/media/a.jpg' })

beforeEach(() => {
  localStorage.clear()
  setI18nLocale('en')
  window.history.replaceState(null, '', '/books')
  vi.spyOn(window.location, 'assign').mockImplementation(() => {})
  freshPinia()
})

afterEach(() => {
  vi.restoreAllMocks()
})

describe('decodeJwtPayload', () => {
  it('reads URL-safe, unpadded, UTF-8 payloads', () => {
    const claims = { sub: 'u?>1', name: 'سارا ✓', role: 'admin', note: '>>>???' }
    expect(decodeJwtPayload(jwt(claims))).toEqual(claims)
  })

  it.each([
    null,
    '',
    'no-dots',
    'a.%%%.c',
    `a.${btoa('not json')}.c`,
    `a.${btoa('[1,2]')}.c`,
    `a.${btoa('\xff\xfe')}.c`,
  ])('yields nothing for %j', (token) => {
    expect(decodeJwtPayload(token)).toBeNull()
  })
})

describe('getters', () => {
  type User = Partial<Record<keyof typeof profile, string | number | null>> | null
  const withUser = (user: User, token: string | null = 'tok') => {
    const store = useAuthStore()
    store.$patch({ user: user as never, token })
    return store
  }

  it.each([
    [{ name: '  sara ' }, 'S', 'sara', false],
    [{ name: '   ', phone: '0912' }, '0', null, true],
    [{ name: null, phone: null, email: 'x@y.z' }, 'X', null, true],
    [{ name: 'ali', email: 'x@y.z' }, 'A', 'ali', false],
    [{}, 'U', null, true],
    [null, 'U', null, true],
  ] as Array<[User, string, string | null, boolean]>)(
    'user %j: initial %s, name %j, needs name %s',
    (user, initial, name, needsName) => {
      const store = withUser(user)
      expect(store.avatarInitial).toBe(initial)
      expect(store.displayName).toBe(name)
      expect(store.needsName).toBe(needsName)
    },
  )

  it('needs no name and is not authenticated when signed out', () => {
    const store = withUser({ name: '' }, null)
    expect(store.needsName).toBe(false)
    expect(store.isAuthenticated).toBe(false)
  })

  it.each([
    [{ phone: '0912', email: 'a@b' }, '0912'],
    [{ phone: '989121234567', email: 'a@b' }, '09121234567'],
    [{ phone: '', email: 'a@b' }, 'a@b'],
    [{ phone: null, email: null }, null],
  ])('identifies %j as %j', (user, expected) => {
    expect(withUser(user).displayIdentifier).toBe(expected)
  })

  it('takes the e-mail from the token when the user has none', () => {
    expect(withUser({ email: 'own@x' }, jwt({ email: 'claim@x' })).userEmail).toBe('own@x')
    expect(withUser({ email: null }, jwt({ email: 'claim@x' })).userEmail).toBe('claim@x')
    expect(withUser({ email: null }, 'opaque').userEmail).toBeNull()
  })

  it('counts only the role "admin" as administrator', () => {
    expect(withUser({ role: 'admin' }).isAdmin).toBe(true)
    expect(withUser({ role: 'Admin' }).isAdmin).toBe(false)
  })
})

describe('session restore', () => {
  it('restores the tokens and the user from storage', () => {
    localStorage.setItem('access_token', 'a1')
    localStorage.setItem('refresh_token', 'r1')
    localStorage.setItem('user', JSON.stringify(profile))
    const store = useAuthStore()
    expect(store.isAuthenticated).toBe(true)
    expect(store.refreshToken).toBe('r1')
    expect(store.user).toEqual(profile)
  })

  it('reads an unreadable user as none and unreadable storage as signed out', () => {
    localStorage.setItem('access_token', 'a1')
    localStorage.setItem('user', '{broken')
    expect(useAuthStore().user).toBeNull()

    freshPinia()
    vi.stubGlobal('localStorage', {
      getItem() {
        throw new DOMException('denied', 'SecurityError')
      },
    })
    expect(useAuthStore().isAuthenticated).toBe(false)
    vi.unstubAllGlobals()
  })
})

describe('code sign-in', () => {
  it('applies the tokens, fills the user from the claims, then from the profile', async () => {
    localStorage.setItem('refresh_token', 'old-refresh')
    const token = jwt({ sub: 7, phone: '989121234567', name: '', email: '' })
    let claimsUser: unknown
    const service = fakeService({
      'POST /auth/otp/verify': { data: { access_token: token } },
      'GET /auth/me': () => {
        claimsUser = JSON.parse(localStorage.getItem('user')!)
        return { data: { ...profile, extra: 'ignored' } }
      },
    })
    const store = useAuthStore()
    await expect(store.verifyOtp({ channel: 'phone', phone: '0912', code: '1234' })).resolves.toBe(true)
    expect(service.requests[0]!.body).toEqual({ channel: 'phone', phone: '0912', code: '1234' })
    expect(claimsUser).toEqual({
      id: 7,
      email: null,
      phone: '989121234567',
      name: null,
      role: 'customer',
      avatar_url: null,
    })
    expect(store.user).toEqual(profile)
    expect(JSON.parse(localStorage.getItem('user')!)).toEqual(profile)
    expect(localStorage.getItem('access_token')).toBe(token)
    expect(store.refreshToken).toBe('old-refresh')
    expect(localStorage.getItem('refresh_token')).toBe('old-refresh')
    expect(store.loading).toBe(false)
  })

  it('signs in with an undecodable token; the user then comes only from the profile', async () => {
    fakeService({
      'POST /auth/otp/verify': { data: { access_token: 'opaque', refresh_token: 'r2' } },
      'GET /auth/me': { status: 500 },
    })
    const store = useAuthStore()
    await expect(store.verifyOtp({ channel: 'email', email: 'a@b', code: '1234' })).resolves.toBe(true)
    expect(store.isAuthenticated).toBe(true)
    expect(store.user).toBeNull()
    expect(localStorage.getItem('refresh_token')).toBe('r2')
  })

  it.each([
    [401, { detail: 'Code mismatch' }, 'Invalid or expired code'],
    [403, { detail: 'Blocked by support' }, 'Blocked by support'],
    [403, {}, 'Your account has been blocked. Please contact support.'],
    [422, { detail: 'Code must be digits' }, 'Code must be digits'],
    [500, { detail: { code: 'x' } }, 'Invalid or expired code'],
  ])('a %i answer %j shows %j', async (status, data, message) => {
    fakeService({ 'POST /auth/otp/verify': { status, data } })
    const store = useAuthStore()
    await expect(store.verifyOtp({ channel: 'phone', phone: '0912', code: '0000' })).resolves.toBe(false)
    expect(store.error).toBe(message)
    expect(store.isAuthenticated).toBe(false)
    expect(store.loading).toBe(false)
  })

  it.each([
    [{ detail: { cooldown_seconds: 5 } }, {}, 5],
    [{}, { 'Retry-After': '30' }, 30],
    [{ detail: { cooldown_seconds: 0 } }, { 'Retry-After': '30' }, 30],
    [{ detail: 'Too many' }, { 'Retry-After': 'soon' }, 60],
    [{}, {}, 60],
  ])('a 429 with %j and headers %j waits %i s', async (data, headers, seconds) => {
    fakeService({ 'POST /auth/otp/request': { status: 429, data, headers } })
    const store = useAuthStore()
    await expect(store.requestOtp({ channel: 'phone', phone: '0912' })).resolves.toEqual({
      cooldown: true,
      cooldown_seconds: seconds,
    })
    expect(store.error).toBeNull()
  })

  it('passes the code request answer on, or shows why it failed', async () => {
    fakeService({ 'POST /auth/otp/request': { data: { cooldown_seconds: 120 } } })
    const store = useAuthStore()
    await expect(store.requestOtp({ channel: 'phone', phone: '0912' })).resolves.toEqual({
      cooldown_seconds: 120,
    })

    fakeService({ 'POST /auth/otp/request': { status: 422, data: { detail: [{ msg: 'bad phone' }] } } })
    await expect(store.requestOtp({ channel: 'phone', phone: 'x' })).resolves.toBeNull()
    expect(store.error).toBe('Could not send verification code')
  })
})

describe('password account calls', () => {
  type Store = ReturnType<typeof useAuthStore>
  it.each([
    [
      'login',
      'POST /auth/login',
      (store: Store) => store.login({ phone: '0912', password: 'p' }),
      'Login failed',
    ],
    [
      'register',
      'POST /auth/register',
      (store: Store) => store.register({ phone: '0912' }),
      'Registration failed',
    ],
    [
      'changePassword',
      'POST /auth/me/password',
      (store: Store) => store.changePassword({ currentPassword: 'old', newPassword: 'new' }),
      'Failed to change password',
    ],
  ])(
    '%s is loading while it runs with the last error cleared, and says why it failed',
    async (_name, route, call, fallback) => {
      const store = useAuthStore()
      const answers: FakeAnswer[] = [
        { status: 400, data: { detail: 'Refused here' } },
        { status: 500, data: {} },
        { data: { access_token: jwt({ sub: 7 }) } },
      ]
      const seen: Array<[boolean, string | null]> = []
      fakeService({
        [route]: () => {
          seen.push([store.loading, store.error])
          return answers.shift()!
        },
      })
      await expect(call(store)).resolves.toBe(false)
      expect(store.error).toBe('Refused here')
      await expect(call(store)).resolves.toBe(false)
      expect(store.error).toBe(fallback)
      await expect(call(store)).resolves.toBe(true)
      expect([store.error, store.loading]).toEqual([null, false])
      expect(seen).toEqual([
        [true, null],
        [true, null],
        [true, null],
      ])
    },
  )
})

describe('profile', () => {
  function signedIn() {
    signIn(profile)
    return useAuthStore()
  }

  it('merges a profile change and persists it; failures reach the caller', async () => {
    const store = signedIn()
    fakeService({
      'PATCH /auth/me': {
        data: { name: null, phone: '989121234567', avatar_url: '/media/a.jpg', role: 'admin' },
      },
    })
    await store.updateMe({ name: null })
    expect(store.user).toEqual({ ...profile, name: null })
    expect(store.needsName).toBe(true)
    expect(JSON.parse(localStorage.getItem('user')!).name).toBeNull()

    fakeService({ 'PATCH /auth/me': { status: 422, data: { detail: 'Too long' } } })
    await expect(store.updateMe({ name: 'x'.repeat(500) })).rejects.toMatchObject({
      response: { status: 422 },
    })
  })

  it('stores the new avatar address', async () => {
    const store = signedIn()
    fakeService({ 'POST /auth/me/avatar': { data: { avatar_url: '/media/avatars/7.jpg' } } })
    await store.uploadAvatar(new File(['x'], 'me.png'))
    expect(JSON.parse(localStorage.getItem('user')!).avatar_url).toBe('/media/avatars/7.jpg')
  })

  it('drops the user when /auth/me forces a sign-out', async () => {
    const store = signedIn()
    fakeService({ 'GET /auth/me': { status: 401, data: { detail: 'expired' } } })
    await expect(store.fetchMe()).resolves.toBeNull()
    expect(store.isAuthenticated).toBe(false)
    expect(store.user).toBeNull()
    expect(window.location.assign).toHaveBeenCalledWith('/login')
  })

  it('logout is harmless when signed out and leaves storage empty', () => {
    useAuthStore().logout()
    const store = signedIn()
    store.logout()
    expect(store.isAuthenticated).toBe(false)
    expect(store.user).toBeNull()
    expect(['access_token', 'refresh_token', 'user'].map((k) => localStorage.getItem(k))).toEqual([
      null,
      null,
      null,
    ])
  })

  it('sign-out tells the service to end the session without waiting for it, even when that fails', async () => {
    for (const answer of [{ status: 500, data: {} }, { status: 204 }] as FakeAnswer[]) {
      localStorage.setItem('refresh_token', 'r1')
      const store = signedIn()
      let answered: (value: FakeAnswer) => void = () => {}
      const service = fakeService({
        'POST /auth/logout': () => new Promise<FakeAnswer>((resolve) => (answered = resolve)),
      })
      store.logout()
      // Everything is cleared before the service has answered.
      expect([store.isAuthenticated, store.user, store.refreshToken]).toEqual([false, null, null])
      expect(['access_token', 'refresh_token', 'user'].map((k) => localStorage.getItem(k))).toEqual([
        null,
        null,
        null,
      ])
      await vi.waitFor(() => expect(service.calls).toEqual(['POST /auth/logout']))
      expect(service.requests[0]!.body).toEqual({ refresh_token: 'r1' })
      answered(answer)
      await new Promise((resolve) => setTimeout(resolve, 0))
      expect(store.isAuthenticated).toBe(false)
    }
  })

  it('a password change names this session so that it stays signed in', async () => {
    localStorage.setItem('refresh_token', 'r1')
    const store = signedIn()
    const service = fakeService({ 'POST /auth/me/password': { data: { message: 'Password changed' } } })
    await expect(store.changePassword({ currentPassword: 'old', newPassword: 'new-secret' })).resolves.toBe(
      true,
    )
    expect(service.requests[0]!.body).toEqual({
      current_password: 'old',
      new_password: 'new-secret',
      refresh_token: 'r1',
    })
  })

  it('refreshSession signs out when the refresh fails', async () => {
    localStorage.setItem('refresh_token', 'r1')
    const store = signedIn()
    expect(store.refreshToken).toBe('r1')
    fakeService({ 'POST /auth/refresh': { status: 500 } })
    await expect(store.refreshSession()).resolves.toBe(false)
    expect(store.isAuthenticated).toBe(false)
    expect(localStorage.getItem('refresh_token')).toBeNull()
  })

  it('sends the heartbeat with the platform only while signed in, ignoring failures', async () => {
    const service = fakeService({ 'POST /auth/presence/heartbeat': { status: 500 } })
    const store = useAuthStore()
    await store.sendHeartbeat()
    expect(service.calls).toEqual([])
    await signedIn().sendHeartbeat()
    expect(service.requests[0]!.body).toEqual({ platform: 'web' })
  })
})
