import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import { testGlobals } from '@/testing/mount'
import ConfirmDialog from './ConfirmDialog.vue'

function open(props: Record<string, unknown> = {}) {
  return mount(ConfirmDialog, {
    props: { modelValue: true, ...props },
    attachTo: document.body,
    global: testGlobals(),
  })
}

const button = (testId: string) => document.querySelector(`[data-testid="${testId}"]`) as HTMLButtonElement

afterEach(() => {
  document.body.innerHTML = ''
})

describe('ConfirmDialog', () => {
  it('closes with the cancel button, then emits cancel', async () => {
    const wrapper = open()
    await nextTick()
    button('cancel-button').click()
    expect(wrapper.emitted('update:modelValue')).toEqual([[false]])
    expect(wrapper.emitted('cancel')).toHaveLength(1)
    expect(wrapper.emitted('confirm')).toBeUndefined()
    wrapper.unmount()
  })

  it('closes with Escape without emitting cancel', async () => {
    const wrapper = open()
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    expect(wrapper.emitted('update:modelValue')).toEqual([[false]])
    expect(wrapper.emitted('cancel')).toBeUndefined()
    wrapper.unmount()
  })

  it('confirms after closing', async () => {
    const wrapper = open()
    await nextTick()
    button('confirm-button').click()
    expect(Object.keys(wrapper.emitted())).toEqual(expect.arrayContaining(['update:modelValue', 'confirm']))
    expect(wrapper.emitted('update:modelValue')).toEqual([[false]])
    expect(wrapper.emitted('confirm')).toHaveLength(1)
    wrapper.unmount()
  })

  it('falls back to the catalogue texts and shows the details box', async () => {
    const wrapper = open({ details: { Price: '1,000 Rial', Balance: '500 Rial' } })
    await nextTick()
    const dialog = document.querySelector('[role="dialog"]') as HTMLElement
    const heading = dialog.querySelector('h2') as HTMLElement
    expect(heading.textContent).toBe('Confirm')
    expect(dialog.getAttribute('aria-labelledby')).toBe(heading.id)
    expect(button('confirm-button').textContent?.trim()).toBe('Confirm')
    expect(button('cancel-button').textContent?.trim()).toBe('Cancel')
    const rows = Array.from(dialog.querySelectorAll('[data-testid="confirm-details"] > div'))
    expect(rows.map((row) => row.textContent)).toEqual(['Price1,000 Rial', 'Balance500 Rial'])
    wrapper.unmount()
  })

  it('uses the given texts and no icon when the icon is empty', async () => {
    const wrapper = open({ title: 'Logout?', confirmText: 'Logout', cancelText: 'Stay', icon: '' })
    await nextTick()
    const dialog = document.querySelector('[role="dialog"]') as HTMLElement
    expect(dialog.querySelector('h2')?.textContent).toBe('Logout?')
    expect(dialog.querySelector('svg')).toBeNull()
    expect(button('confirm-button').textContent?.trim()).toBe('Logout')
    expect(button('cancel-button').textContent?.trim()).toBe('Stay')
    wrapper.unmount()
  })
})
