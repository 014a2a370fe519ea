import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { RouterView } from 'vue-router'
import * as authApi from '@/api/auth'
import { fakeService } from '@/api/testing'
import type { UserRecord } from '@/api/types'
import { mountScreen } from '@/testing/mount'
import { anAdmin } from '@/testing/records'
import { routes } from '@/router/routes'

vi.mock('@/api/auth', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/auth')>()),
  getMe: vi.fn(),
  sendHeartbeat: vi.fn(),
}))

// Without a name, so the name prompt shows once the profile has arrived.
const admin = anAdmin({ name: null })
const find = (testId: string) => document.querySelector(`[data-testid="${testId}"]`) as HTMLElement | null

beforeEach(() => {
  // The screens inside the layout ask the service for their lists; none is running here.
  fakeService({})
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
    const { wrapper } = await mountScreen(RouterView, {
      path: '/admin/users',
      routes,
      user: admin,
      attachTo: document.body,
    })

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
