import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { createMemoryHistory, createRouter, RouterView } from 'vue-router'
import * as authApi from '@/api/auth'
import { fakeHttp } from '@/api/testing'
import type { UserRecord } from '@/api/types'
import { testGlobals } from '@/testing/mount'
import { routes } from '@/router/routes'
import { useAuthStore } from '@/stores/auth'

vi.mock('@/api/auth', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/auth')>()),
  getMe: vi.fn(),
  sendHeartbeat: vi.fn(),
}))

const admin: UserRecord = {
  id: 1,
  email: 'a@x.test',
  phone: null,
  name: null,
  role: 'admin',
  avatar_url: null,
}
const find = (testId: string) => document.querySelector(`[data-testid="${testId}"]`) as HTMLElement | null

beforeEach(() => {
  // The screens inside the layout ask the service for their lists; none is running here.
  fakeHttp(() => ({ status: 404, data: { detail: 'Not Found' } }))
  localStorage.clear()
  vi.mocked(authApi.sendHeartbeat).mockReset()
})

afterEach(() => {
  document.body.innerHTML = ''
})

describe('AdminPanelLayout', () => {
  it('loads the profile, sends no heartbeat, and heads each screen with its title and subtitle', async () => {
    vi.useFakeTimers()
    let answer: (record: UserRecord) => void = () => {}
    vi.mocked(authApi.getMe).mockReturnValue(new Promise((resolve) => (answer = resolve)))
    const global = testGlobals()
    localStorage.setItem('access_token', 'token')
    const auth = useAuthStore()
    auth.syncTokenFromStorage()
    auth.user = admin
    const router = createRouter({ history: createMemoryHistory(), routes })
    await router.push('/admin/users')
    const Root = defineComponent({ render: () => h(RouterView) })
    const wrapper = mount(Root, {
      attachTo: document.body,
      global: { ...global, plugins: [...global.plugins, router] },
    })
    await flushPromises()

    expect(find('admin-heading')?.textContent).toBe('Users')
    expect(find('admin-subtitle')?.textContent?.trim()).toBe('Manage users and balances')
    // The name prompt waits for the profile.
    expect(find('name-required')).toBeNull()
    answer(admin)
    await vi.waitFor(() => expect(find('name-required')).not.toBeNull(), { timeout: 5000 })

    vi.advanceTimersByTime(90_000)
    expect(authApi.sendHeartbeat).not.toHaveBeenCalled()
    expect(
      document.querySelector('[data-testid="admin-sidebar"] a[aria-current="page"]')?.getAttribute('href'),
    ).toBe('/admin/users')
    expect(document.querySelectorAll('[data-testid="admin-bottom-nav"] a')).toHaveLength(8)
    vi.useRealTimers()
    wrapper.unmount()
  })
})
