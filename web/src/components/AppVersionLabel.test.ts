import { flushPromises, mount } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import { getAppVersion } from '@/platform/appVersion'
import { testGlobals } from '@/testing/mount'
import AppVersionLabel from './AppVersionLabel.vue'

vi.mock('@/platform/appVersion', () => ({ getAppVersion: vi.fn() }))

describe('AppVersionLabel', () => {
  it('shows nothing until the version is known, then "Version …"', async () => {
    let answer: (version: string) => void = () => {}
    vi.mocked(getAppVersion).mockReturnValue(new Promise((resolve) => (answer = resolve)))
    const wrapper = mount(AppVersionLabel, { global: testGlobals() })
    expect(wrapper.text()).toBe('')
    answer('0.3.7')
    await flushPromises()
    expect(wrapper.text()).toBe('Version 0.3.7')
  })
})
