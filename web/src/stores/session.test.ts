import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { apiClient } from '@/api/client'
import { fakeHttp, fakeService, type FakeService, type ServiceRequest } from '@/api/testing'
import { freshPinia } from '@/testing/session'
import { useAppUpdateStore } from './appUpdate'
import { useAuthStore } from './auth'
import { useLocaleStore } from './locale'

const bearer = (request: ServiceRequest) => request.config.headers.get('Authorization')
const refreshesSent = (service: FakeService) =>
  service.requests.filter((request) => request.call === 'POST /auth/refresh').map((request) => request.body)

/** A service that rotates refresh tokens and refuses a spent one, as the real one does. */
function rotatingService() {
  let rotation = 1
  const needsCurrentToken = (request: ServiceRequest) =>
    bearer(request) === `Bearer access-${rotation}` ? { data: {} } : { status: 401 }
  return fakeService({
    'POST /auth/refresh': (request) => {
      const sent = (request.body as { refresh_token?: string }).refresh_token
      if (sent !== `refresh-${rotation}`) return { status: 401, data: { detail: 'Invalid refresh token' } }
      rotation += 1
      return { data: { access_token: `access-${rotation}`, refresh_token: `refresh-${rotation}` } }
    },
    'GET /books/1': needsCurrentToken,
    'GET /books/2': needsCurrentToken,
  })
}

beforeEach(() => {
  localStorage.clear()
  localStorage.setItem('access_token', 'expired')
  localStorage.setItem('refresh_token', 'refresh-1')
  localStorage.setItem('user', '{"id":7,"role":"customer"}')
  window.history.replaceState(null, '', '/books')
  vi.spyOn(window.location, 'assign').mockImplementation(() => {})
  freshPinia()
})

afterEach(() => {
  vi.restoreAllMocks()
})

describe('the API client with the auth store as its token source', () => {
  it('uses the renewed token on the next request and keeps it in the store and storage', async () => {
    const service = rotatingService()
    await apiClient.get('/books/1')
    await apiClient.get('/books/2')
    const auth = useAuthStore()
    expect(auth.token).toBe('access-2')
    expect(auth.refreshToken).toBe('refresh-2')
    expect(localStorage.getItem('refresh_token')).toBe('refresh-2')
    expect(bearer(service.requests.at(-1)!)).toBe('Bearer access-2')
    expect(refreshesSent(service)).toHaveLength(1)
  })

  it('refreshSession after the client refreshed sends the rotated token, and joins a refresh in flight', async () => {
    const service = rotatingService()
    const auth = useAuthStore()
    await apiClient.get('/books/1')
    await expect(auth.refreshSession()).resolves.toBe(true)
    const [repeat, session] = await Promise.all([
      ((auth.token = 'expired'), apiClient.get('/books/2')),
      auth.refreshSession(),
    ])
    expect(repeat.status).toBe(200)
    expect(session).toBe(true)
    expect(refreshesSent(service)).toEqual([
      { refresh_token: 'refresh-1' },
      { refresh_token: 'refresh-2' },
      { refresh_token: 'refresh-3' },
    ])
    expect(auth.isAuthenticated).toBe(true)
  })

  it('a forced sign-out clears the store as well as storage', async () => {
    fakeHttp(() => ({ status: 401, data: { detail: 'Invalid refresh token' } }))
    const auth = useAuthStore()
    expect(auth.isAuthenticated).toBe(true)
    await expect(apiClient.get('/wallet/balance')).rejects.toMatchObject({ response: { status: 401 } })
    expect(auth.isAuthenticated).toBe(false)
    expect(auth.user).toBeNull()
    expect(auth.refreshToken).toBeNull()
    expect(['access_token', 'refresh_token', 'user'].map((key) => localStorage.getItem(key))).toEqual([
      null,
      null,
      null,
    ])
    expect(window.location.assign).toHaveBeenCalledWith('/login')
  })

  it('raises the forced-update dialog in the interface language', async () => {
    useLocaleStore().current = 'fa'
    const detail = {
      code: 'app_update_required',
      platform: 'windows',
      min_version: '0.4.0',
      message_fa: 'به‌روز کنید',
    }
    fakeHttp(() => ({ status: 403, data: { detail } }))
    await expect(apiClient.get('/books')).rejects.toMatchObject({ response: { status: 403 } })
    const appUpdate = useAppUpdateStore()
    expect(appUpdate.open).toBe(true)
    expect(appUpdate.info).toMatchObject({ force: true, remoteVersion: '0.4.0', changelog: ['به‌روز کنید'] })
  })
})
