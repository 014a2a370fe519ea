import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { RouterView } from 'vue-router'
import * as authApi from '@/api/auth'
import type { UserRecord } from '@/api/types'
import { mountScreen, withEmptyScreens } from '@/testing/mount'
import { aUser } from '@/testing/records'
import { routes } from '@/router/routes'
import { useAuthStore } from '@/stores/auth'
import { useCartStore } from '@/stores/cart'

vi.mock('@/api/auth', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/auth')>()),
  getMe: vi.fn(),
  sendHeartbeat: vi.fn(),
}))

vi.mock('@/api/wallet', () => ({ getBalance: vi.fn(async () => ({ balance: 0, currency: 'IRR' })) }))

const getMe = vi.mocked(authApi.getMe)
const sendHeartbeat = vi.mocked(authApi.sendHeartbeat)

// The real table with the layout kept and every lazily loaded screen empty: the
// cases are about the frame, and compiling real screens only slows them under load.
const frameRoutes = withEmptyScreens(routes)

const user = (fields: Partial<UserRecord> = {}) => aUser({ phone: '09121234567', ...fields })

const openAt = (path: string, signedIn: UserRecord | null) =>
  mountScreen(RouterView, { path, routes: frameRoutes, user: signedIn, attachTo: document.body })

const find = (testId: string) => document.querySelector(`[data-testid="${testId}"]`) as HTMLElement | null

beforeEach(() => {
  localStorage.clear()
  getMe.mockReset()
  sendHeartbeat.mockReset()
  sendHeartbeat.mockResolvedValue({ ok: true })
})

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

describe('DashboardLayout', () => {
  it('fetches the profile, then sends a heartbeat at once and every 30 s until it unmounts', async () => {
    vi.useFakeTimers()
    let answer: (record: UserRecord) => void = () => {}
    getMe.mockReturnValue(new Promise((resolve) => (answer = resolve)))
    const { wrapper } = await openAt('/books', user())
    await flushPromises()
    expect(getMe).toHaveBeenCalledTimes(1)
    expect(sendHeartbeat).not.toHaveBeenCalled()

    answer(user())
    await flushPromises()
    expect(sendHeartbeat).toHaveBeenCalledTimes(1)
    expect(sendHeartbeat).toHaveBeenCalledWith('web')
    vi.advanceTimersByTime(30_000)
    expect(sendHeartbeat).toHaveBeenCalledTimes(2)
    vi.advanceTimersByTime(60_000)
    expect(sendHeartbeat).toHaveBeenCalledTimes(4)

    wrapper.unmount()
    vi.advanceTimersByTime(120_000)
    expect(sendHeartbeat).toHaveBeenCalledTimes(4)
  })

  it('sends no heartbeat and asks nothing for a guest, and offers sign-in instead of the account card', async () => {
    const { wrapper } = await openAt('/books', null)
    await flushPromises()
    expect(getMe).not.toHaveBeenCalled()
    expect(sendHeartbeat).not.toHaveBeenCalled()
    expect(find('account-card')).toBeNull()
    const links = Array.from(document.querySelectorAll('[data-testid="sidebar"] a')).map((a) =>
      a.getAttribute('href'),
    )
    expect(links).toEqual(expect.arrayContaining(['/', '/books', '/register', '/login']))
    expect(find('logout-button')).toBeNull()
    wrapper.unmount()
  })

  it('asks for a name once the profile is loaded, only when the user has none', async () => {
    getMe.mockResolvedValue(user({ name: '  ' }))
    const { wrapper } = await openAt('/books', user({ name: '  ' }))
    await vi.waitFor(() => expect(find('name-required')).not.toBeNull(), { timeout: 5000 })
    wrapper.unmount()

    document.body.innerHTML = ''
    getMe.mockResolvedValue(user())
    const named = await openAt('/books', user())
    await flushPromises()
    expect(find('name-required')).toBeNull()
    expect(find('account-card')?.textContent).toContain('Sara')
    named.wrapper.unmount()
  })

  it('opens with the rail when the sidebar was collapsed, and remembers expanding and collapsing', async () => {
    localStorage.setItem('sidebar_collapsed', '1')
    const { wrapper } = await openAt('/books', null)
    expect(find('sidebar')).toBeNull()
    expect(find('sidebar-rail')?.getAttribute('title')).toBe('Expand sidebar')
    find('sidebar-rail')?.click()
    await flushPromises()
    expect(localStorage.getItem('sidebar_collapsed')).toBe('0')
    expect(find('sidebar')).not.toBeNull()
    find('sidebar-collapse')?.click()
    await flushPromises()
    expect(localStorage.getItem('sidebar_collapsed')).toBe('1')
    expect(find('sidebar-rail')).not.toBeNull()
    wrapper.unmount()
  })

  it('titles the page by path and shows the console entry to administrators', async () => {
    getMe.mockResolvedValue(user({ role: 'admin' }))
    const { wrapper, router } = await openAt('/books/12', user({ role: 'admin' }))
    await flushPromises()
    expect(find('page-title')?.textContent).toBe('Book Detail')
    // The book's own title is the page's heading there.
    expect(find('page-title')?.tagName).toBe('P')
    expect(document.querySelector('[data-testid="sidebar"] a[href="/admin"]')).not.toBeNull()
    expect(document.querySelector('[data-testid="bottom-nav"] a[href="/admin/books"]')).not.toBeNull()
    await router.push('/wallet')
    await flushPromises()
    expect(find('page-title')?.textContent).toBe('Wallet')
    expect(find('page-title')?.tagName).toBe('H1')
    wrapper.unmount()
  })

  it('badges the saved basket, and on sign-out empties it in memory only', async () => {
    getMe.mockResolvedValue(user())
    const saved = JSON.stringify([
      { id: '1', type: 'book' },
      { id: '2', type: 'package' },
    ])
    localStorage.setItem('quillmere_cart_7', saved)
    const { wrapper, router } = await openAt('/wallet', user())
    await flushPromises()
    const badges = () =>
      Array.from(document.querySelectorAll('[data-testid="cart-badge"]'), (el) => el.textContent?.trim())
    expect(badges()).toEqual(['2', '2'])
    find('logout-button')?.click()
    await vi.waitFor(
      () => expect(document.querySelector('[role="dialog"] h2')?.textContent).toBe('Logout?'),
      {
        timeout: 5000,
      },
    )
    find('cancel-button')?.click()
    await flushPromises()
    expect(useAuthStore().isAuthenticated).toBe(true)

    find('logout-button')?.click()
    await flushPromises()
    find('confirm-button')?.click()
    await flushPromises()
    expect(useAuthStore().isAuthenticated).toBe(false)
    expect(localStorage.getItem('access_token')).toBeNull()
    await vi.waitFor(() => expect(router.currentRoute.value.path).toBe('/'))
    expect(useCartStore().count).toBe(0)
    expect(localStorage.getItem('quillmere_cart_7')).toBe(saved)
    wrapper.unmount()
  })
})
