import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import Modal from './Modal.vue'

function pressKey(key: string, target: EventTarget = window, shiftKey = false): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, shiftKey })
  target.dispatchEvent(event)
  return event
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('Modal', () => {
  it('asks to close on Escape and on the backdrop, not on the panel', async () => {
    const wrapper = mount(Modal, {
      props: { modelValue: true },
      slots: { default: '<p id="content">Hello</p>' },
      attachTo: document.body,
    })
    await nextTick()
    ;(document.getElementById('content') as HTMLElement).click()
    ;(document.querySelector('[role="dialog"]') as HTMLElement).click()
    expect(wrapper.emitted('update:modelValue')).toBeUndefined()

    const escape = pressKey('Escape')
    expect(escape.defaultPrevented).toBe(true)
    ;(document.querySelector('[data-testid="modal-backdrop"]') as HTMLElement).click()
    ;(document.querySelector('[data-testid="modal-layer"]') as HTMLElement).click()
    expect(wrapper.emitted('update:modelValue')).toEqual([[false], [false], [false]])
    wrapper.unmount()
  })

  it('ignores Escape while closed and after it is destroyed', async () => {
    const wrapper = mount(Modal, { props: { modelValue: false }, attachTo: document.body })
    pressKey('Escape')
    expect(wrapper.emitted('update:modelValue')).toBeUndefined()
    await wrapper.setProps({ modelValue: true })
    wrapper.unmount()
    expect(pressKey('Escape').defaultPrevented).toBe(false)
  })

  it('lets Escape reach both of two stacked dialogs', async () => {
    const first = mount(Modal, { props: { modelValue: true }, attachTo: document.body })
    const second = mount(Modal, { props: { modelValue: true }, attachTo: document.body })
    pressKey('Escape')
    expect(first.emitted('update:modelValue')).toEqual([[false]])
    expect(second.emitted('update:modelValue')).toEqual([[false]])
    first.unmount()
    second.unmount()
  })

  it('moves focus in, keeps Tab inside and gives focus back on close', async () => {
    const Host = defineComponent({
      setup() {
        const open = ref(false)
        return () => [
          h('button', { id: 'opener', onClick: () => (open.value = true) }, 'open'),
          h(
            Modal,
            { modelValue: open.value, 'onUpdate:modelValue': (value: boolean) => (open.value = value) },
            () => [h('button', { id: 'one' }, 'one'), h('button', { id: 'two' }, 'two')],
          ),
        ]
      },
    })
    const wrapper = mount(Host, { attachTo: document.body })
    const opener = document.getElementById('opener') as HTMLButtonElement
    opener.focus()
    opener.click()
    await vi.waitFor(() => expect(document.activeElement?.id).toBe('one'))
    const one = document.getElementById('one') as HTMLButtonElement
    const two = document.getElementById('two') as HTMLButtonElement

    two.focus()
    expect(pressKey('Tab', two).defaultPrevented).toBe(true)
    expect(document.activeElement).toBe(one)
    expect(pressKey('Tab', one, true).defaultPrevented).toBe(true)
    expect(document.activeElement).toBe(two)

    pressKey('Escape')
    await vi.waitFor(() => expect(document.getElementById('one')).toBeNull())
    await vi.waitFor(() => expect(document.activeElement).toBe(opener))
    wrapper.unmount()
  })

  it('a blocking dialog ignores Escape, the backdrop and the bare layer, on the blocking layer', async () => {
    const wrapper = mount(Modal, {
      props: { modelValue: true, dismissible: false, layer: 'blocking' },
      attrs: { 'data-testid': 'prompt' },
      attachTo: document.body,
    })
    await nextTick()
    const layer = document.querySelector('[data-testid="prompt"]') as HTMLElement
    expect(layer.className).toContain('z-(--layer-blocking)')
    expect(pressKey('Escape').defaultPrevented).toBe(false)
    layer.click()
    ;(layer.querySelector('[data-testid="modal-backdrop"]') as HTMLElement).click()
    expect(wrapper.emitted('update:modelValue')).toBeUndefined()
    wrapper.unmount()
  })

  it('without the Escape shortcut still closes on the backdrop', async () => {
    const wrapper = mount(Modal, {
      props: { modelValue: true, closeOnEscape: false },
      attachTo: document.body,
    })
    await nextTick()
    expect(pressKey('Escape').defaultPrevented).toBe(false)
    expect(wrapper.emitted('update:modelValue')).toBeUndefined()
    ;(document.querySelector('[data-testid="modal-backdrop"]') as HTMLElement).click()
    expect(wrapper.emitted('update:modelValue')).toEqual([[false]])
    wrapper.unmount()
  })
})
