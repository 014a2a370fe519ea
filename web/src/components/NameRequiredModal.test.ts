import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import * as authApi from '@/api/auth'
import { useAuthStore } from '@/stores/auth'
import { testGlobals } from '@/testing/mount'
import { aUser } from '@/testing/records'
import { signIn } from '@/testing/session'
import NameRequiredModal from './NameRequiredModal.vue'

vi.mock('@/api/auth', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/auth')>()),
  updateMe: vi.fn(),
}))

const updateMe = vi.mocked(authApi.updateMe)

function openDialog() {
  const global = testGlobals()
  signIn(aUser({ name: null }))
  const auth = useAuthStore()
  const wrapper = mount(NameRequiredModal, { props: { open: true }, attachTo: document.body, global })
  return { wrapper, auth }
}

const field = () => document.querySelector('input') as HTMLInputElement
const form = () => document.querySelector('form') as HTMLFormElement
const errorLine = () => document.querySelector('[data-testid="name-error"]')?.textContent?.trim()
const saveButton = () => document.querySelector('button[type="submit"]') as HTMLButtonElement

function type(text: string) {
  field().value = text
  field().dispatchEvent(new Event('input'))
}

function pressEnter() {
  field().dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }))
}

beforeEach(() => {
  updateMe.mockReset()
})

afterEach(() => {
  document.body.innerHTML = ''
})

describe('NameRequiredModal', () => {
  it('refuses a name of only blanks without a request', async () => {
    const { wrapper } = openDialog()
    await nextTick()
    type('   ')
    await nextTick()
    expect(saveButton().disabled).toBe(true)
    pressEnter()
    await flushPromises()
    expect(errorLine()).toBe('Please enter your name to continue.')
    expect(updateMe).not.toHaveBeenCalled()
    wrapper.unmount()
  })

  it('saves the trimmed name through the auth store', async () => {
    updateMe.mockResolvedValue(aUser({ name: 'Sara' }))
    const { wrapper, auth } = openDialog()
    await nextTick()
    type('  Sara ')
    form().dispatchEvent(new Event('submit'))
    await flushPromises()
    expect(updateMe).toHaveBeenCalledWith({ name: 'Sara' })
    expect(auth.user?.name).toBe('Sara')
    expect(auth.needsName).toBe(false)
    wrapper.unmount()
  })

  it.each([
    [
      'the service detail',
      { response: { status: 422, data: { detail: 'Name is too long' } } },
      'Name is too long',
    ],
    [
      '"Error" without a detail text',
      { response: { status: 500, data: { detail: { code: 'x' } } } },
      'Error',
    ],
    ['"Error" on a network failure', new Error('Network Error'), 'Error'],
  ])('shows %s when saving fails and stays usable', async (_case, failure, shown) => {
    updateMe.mockRejectedValue(failure)
    const { wrapper } = openDialog()
    await nextTick()
    type('Sara')
    pressEnter()
    await flushPromises()
    expect(errorLine()).toBe(shown)
    expect(saveButton().disabled).toBe(false)
    expect(saveButton().textContent?.trim()).toBe('Save name')
    expect(document.querySelector('[role="dialog"]')).not.toBeNull()
    wrapper.unmount()
  })

  it('cannot be dismissed and starts clean, focused, each time it opens', async () => {
    updateMe.mockRejectedValue(new Error('offline'))
    const { wrapper } = openDialog()
    await vi.waitFor(() => expect(document.activeElement).toBe(field()))
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    ;(document.querySelector('[data-testid="name-required"] > div') as HTMLElement).click()
    await nextTick()
    expect(document.querySelector('[role="dialog"]')).not.toBeNull()

    type('Sara')
    pressEnter()
    await flushPromises()
    expect(errorLine()).toBe('Error')
    await wrapper.setProps({ open: false })
    await wrapper.setProps({ open: true })
    await flushPromises()
    expect(field().value).toBe('')
    expect(errorLine()).toBeUndefined()
    await vi.waitFor(() => expect(document.activeElement).toBe(field()))
    wrapper.unmount()
  })
})
