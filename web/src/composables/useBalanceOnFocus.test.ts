import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent } from 'vue'
import * as walletApi from '@/api/wallet'
import { installNativeHost, removeNativeHost } from '@/platform/testing'
import { testGlobals } from '@/testing/mount'
import { useBalanceOnFocus } from './useBalanceOnFocus'

vi.mock('@/api/wallet', () => ({ getBalance: vi.fn(async () => ({ balance: 1, currency: 'IRR' })) }))

afterEach(() => {
  removeNativeHost()
  vi.clearAllMocks()
})

function mountWith(also?: () => unknown) {
  return mount(defineComponent({ setup: () => useBalanceOnFocus(also), template: '<p />' }), {
    global: testGlobals(),
  })
}

describe('useBalanceOnFocus', () => {
  it('inside the native host fetches the balance (and the extra) whenever the window regains focus', () => {
    installNativeHost()
    const also = vi.fn()
    const wrapper = mountWith(also)
    window.dispatchEvent(new Event('focus'))
    window.dispatchEvent(new Event('focus'))
    expect([vi.mocked(walletApi.getBalance).mock.calls.length, also.mock.calls.length]).toEqual([2, 2])
    wrapper.unmount()
    window.dispatchEvent(new Event('focus'))
    expect(walletApi.getBalance).toHaveBeenCalledTimes(2)
  })

  it('in a browser listens for nothing', () => {
    mountWith()
    window.dispatchEvent(new Event('focus'))
    expect(walletApi.getBalance).not.toHaveBeenCalled()
  })
})
