import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as authApi from '@/api/auth'
import type { UserRecord } from '@/api/types'
import { mountScreen } from '@/testing/mount'
import { aUser } from '@/testing/records'
import { useAuthStore } from '@/stores/auth'
import ProfileView from './ProfileView.vue'

vi.mock('@/api/auth', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/auth')>()),
  getAuthOptions: vi.fn(),
  getMe: vi.fn(),
  updateMe: vi.fn(),
  uploadAvatar: vi.fn(),
}))

vi.mock('@/api/wallet', () => ({ getBalance: vi.fn(async () => ({ balance: 1_250_000 })) }))

const api = vi.mocked(authApi)

const user = (fields: Partial<UserRecord> = {}) => aUser({ email: 'sara@example.com', ...fields })

function refusal(detail: unknown) {
  return Object.assign(new Error('refused'), { response: { status: 422, headers: {}, data: { detail } } })
}

async function openProfile(record = user()) {
  api.getMe.mockResolvedValue(record)
  const { wrapper, router, pinia } = await mountScreen(ProfileView, {
    path: '/profile',
    user: record,
    attachTo: document.body,
  })
  return { wrapper, auth: useAuthStore(pinia), router }
}

type Wrapper = Awaited<ReturnType<typeof openProfile>>['wrapper']

async function saveName(wrapper: Wrapper, name: string) {
  await wrapper.get('[data-testid="profile-name-input"]').setValue(name)
  await wrapper.get('[data-testid="contact-form"]').trigger('submit')
  await flushPromises()
}

async function chooseAvatar(wrapper: Wrapper) {
  const input = wrapper.get('[data-testid="avatar-input"]')
  const file = new File(['png'], 'me.png', { type: 'image/png' })
  Object.defineProperty(input.element, 'files', { value: [file], configurable: true })
  await input.trigger('change')
  await flushPromises()
}

beforeEach(() => {
  api.getAuthOptions.mockResolvedValue({ email_otp_enabled: false })
  api.updateMe.mockImplementation(async (fields) => fields as unknown as UserRecord)
})

afterEach(() => {
  vi.clearAllMocks()
  localStorage.clear()
  document.body.innerHTML = ''
})

describe('ProfileView', () => {
  it.each([
    ['  Sara Ahmadi ', '  Sara Ahmadi '],
    ['', null],
  ])('saves the name %j as %j and shows it in the identity panel', async (typed, sent) => {
    const { wrapper, auth } = await openProfile()
    await saveName(wrapper, typed)
    expect(api.updateMe).toHaveBeenCalledWith({ name: sent })
    expect(wrapper.get('[data-testid="save-notice"]').text()).toBe('Profile saved')
    expect(wrapper.get('[data-testid="profile-name"]').text()).toBe(sent ? 'Sara Ahmadi' : 'Add your name')
    expect(auth.needsName).toBe(sent === null)
  })

  it.each([
    ['a text', 'Name too long', 'Name too long'],
    ['a list', [{ msg: 'name is too long' }, { msg: 'name has a tab' }], 'name is too long, name has a tab'],
    ['an object', { code: 'bad' }, 'Error'],
    ['missing', undefined, 'Error'],
  ])('a refused save whose detail is %s reads %j', async (_case, detail, shown) => {
    api.updateMe.mockRejectedValue(refusal(detail))
    const { wrapper } = await openProfile()
    await saveName(wrapper, 'Sara')
    expect(wrapper.get('[data-testid="save-error"]').text()).toBe(shown)
  })

  it('shows a chosen avatar at once and keeps it when the upload is refused', async () => {
    api.uploadAvatar.mockRejectedValue(refusal('File too large'))
    const { wrapper } = await openProfile()
    await chooseAvatar(wrapper)
    expect(wrapper.get('[data-testid="avatar-error"]').text()).toBe('File too large')
    expect(wrapper.get('[data-testid="profile-avatar-image"]').attributes('src')).toMatch(/^blob:/)
  })

  it('after a refused upload, the same picture can be chosen again', async () => {
    api.uploadAvatar.mockRejectedValue(refusal('File too large'))
    const { wrapper } = await openProfile()
    const input = wrapper.get('[data-testid="avatar-input"]').element as HTMLInputElement
    // What a browser holds after a pick; while it stays, picking the same file again changes nothing.
    let value = 'C:\\fakepath\\me.png'
    Object.defineProperty(input, 'value', { get: () => value, set: (next: string) => (value = next) })
    await chooseAvatar(wrapper)
    expect(input.value).toBe('')
    await chooseAvatar(wrapper)
    expect(api.uploadAvatar).toHaveBeenCalledTimes(2)
  })

  it('reports an accepted avatar', async () => {
    api.uploadAvatar.mockResolvedValue({ avatar_url: '/media/avatars/7.png' } as UserRecord)
    const { wrapper, auth } = await openProfile()
    await chooseAvatar(wrapper)
    expect(wrapper.get('[data-testid="avatar-notice"]').text()).toBe('Avatar updated')
    expect(auth.user?.avatar_url).toBe('/media/avatars/7.png')
  })

  it.each([
    [false, false],
    [true, true],
  ])('with e-mail codes enabled %s, the e-mail row is shown %s', async (enabled, shown) => {
    api.getAuthOptions.mockResolvedValue({ email_otp_enabled: enabled })
    const { wrapper } = await openProfile()
    expect(wrapper.find('[data-testid="profile-email"]').exists()).toBe(shown)
  })

  it('shows the wallet balance with its unit', async () => {
    const { wrapper } = await openProfile()
    expect(wrapper.get('[data-testid="profile-balance"]').text()).toBe('1,250,000 Rial')
  })

  it('shows a stored phone in its local form and stores it unchanged', async () => {
    const { wrapper, auth } = await openProfile(user({ phone: '989121234567' }))
    expect((wrapper.get('[data-testid="profile-phone"]').element as HTMLInputElement).value).toBe(
      '09121234567',
    )
    expect(wrapper.get('[data-testid="profile-identifier"]').text()).toBe('09121234567')
    expect(auth.user?.phone).toBe('989121234567')
  })

  it('shows "—" for a missing phone and the e-mail as the identifier', async () => {
    const { wrapper } = await openProfile(user({ phone: null }))
    expect((wrapper.get('[data-testid="profile-phone"]').element as HTMLInputElement).value).toBe('—')
    expect(wrapper.get('[data-testid="profile-identifier"]').text()).toBe('sara@example.com')
  })

  it('signs out only after confirming, and lands on the start page', async () => {
    const { wrapper, auth, router } = await openProfile()
    await wrapper.get('[data-testid="profile-logout"]').trigger('click')
    expect(auth.isAuthenticated).toBe(true)
    ;(document.querySelector('[data-testid="confirm-button"]') as HTMLButtonElement).click()
    await flushPromises()
    expect(auth.isAuthenticated).toBe(false)
    expect(router.currentRoute.value.path).toBe('/')
  })
})
