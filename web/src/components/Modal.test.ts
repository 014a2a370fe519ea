import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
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

describe('Modal as a sheet', () => {
  let width = 1024
  const lists: MediaQueryList[] = []
  const queryMatches = (query: string) => {
    const max = /max-width:\s*([\d.]+)px/.exec(query)
    const min = /min-width:\s*([\d.]+)px/.exec(query)
    return (!max || width <= Number(max[1])) && (!min || width >= Number(min[1]))
  }

  beforeEach(() => {
    width = 1024
    lists.length = 0
    vi.spyOn(window, 'matchMedia').mockImplementation((query: string) => {
      const list = Object.defineProperties(new EventTarget(), {
        media: { value: query },
        matches: { get: () => queryMatches(query) },
      }) as MediaQueryList
      lists.push(list)
      return list
    })
  })
  afterEach(() => vi.restoreAllMocks())

  /** Resizes the window as its media queries see it, with their change events. */
  async function setWidth(next: number) {
    width = next
    for (const list of lists)
      list.dispatchEvent(Object.assign(new Event('change'), { matches: list.matches }))
    await nextTick()
  }

  /** A host with an opener and a sheet of two buttons, rendered in place inside `#host`. */
  function mountSheet(props: Record<string, unknown>) {
    // A plain options object: the file already defines one host component.
    const Host = {
      setup() {
        const open = ref(false)
        return () =>
          h('div', { id: 'host' }, [
            h('button', { id: 'opener', onClick: () => (open.value = true) }, 'open'),
            h(
              Modal,
              {
                ...props,
                variant: 'sheet',
                inPlace: true,
                backdropTestid: 'sheet-backdrop',
                'data-testid': 'sheet',
                modelValue: open.value,
                'onUpdate:modelValue': (value: boolean) => (open.value = value),
              },
              () => [h('button', { id: 'one' }, 'one'), h('button', { id: 'two' }, 'two')],
            ),
          ])
      },
    }
    const wrapper = mount(Host, { attachTo: document.body })
    const opener = document.getElementById('opener') as HTMLButtonElement
    opener.focus()
    opener.click()
    return { wrapper, opener }
  }

  const sheet = () => document.querySelector('[data-testid="sheet"]') as HTMLElement
  const tabFromLastLeaves = () => {
    const two = document.getElementById('two') as HTMLButtonElement
    two.focus()
    return !pressKey('Tab', two).defaultPrevented
  }

  it.each([
    [400, true],
    [1024, false],
  ])(
    'at %i px covers the page, a bottom sheet: %s; modal, in place, with its own backdrop',
    async (width, bottom) => {
      await setWidth(width)
      const { wrapper, opener } = mountSheet({ panelClass: 'end-4 top-14 w-72' })
      await vi.waitFor(() => expect(document.activeElement?.id).toBe('one'))

      expect(sheet().getAttribute('role')).toBe('dialog')
      expect(sheet().getAttribute('aria-modal')).toBe('true')
      expect(document.getElementById('host')!.contains(sheet())).toBe(true)
      expect(sheet().className.includes('bottom-0')).toBe(bottom)
      expect(tabFromLastLeaves()).toBe(false)

      ;(document.querySelector('[data-testid="sheet-backdrop"]') as HTMLElement).click()
      await vi.waitFor(() => expect(sheet()).toBeNull())
      await vi.waitFor(() => expect(document.activeElement).toBe(opener))
      wrapper.unmount()
    },
  )

  it('as a side column is a non-modal region beside the page, and a modal sheet again at the narrow layout', async () => {
    await setWidth(400)
    const { wrapper, opener } = mountSheet({ sideColumn: true })
    await vi.waitFor(() => expect(document.activeElement?.id).toBe('one'))
    expect(tabFromLastLeaves()).toBe(false)

    await setWidth(1024)
    await vi.waitFor(() => expect(sheet().getAttribute('role')).toBe('complementary'))
    // Released without sending the focus back (focus-trap returns it a task later).
    await new Promise((resolve) => setTimeout(resolve, 20))
    expect(document.activeElement?.id).toBe('one')
    expect(sheet().getAttribute('aria-modal')).toBeNull()
    expect(document.querySelector('[data-testid="sheet-backdrop"]')).toBeNull()
    expect(tabFromLastLeaves()).toBe(true)

    await setWidth(400)
    await vi.waitFor(() => expect(sheet().getAttribute('role')).toBe('dialog'))
    await vi.waitFor(() => expect(tabFromLastLeaves()).toBe(false))

    ;(document.querySelector('[data-testid="sheet-backdrop"]') as HTMLElement).click()
    await vi.waitFor(() => expect(sheet()).toBeNull())
    expect(opener.isConnected).toBe(true)
    wrapper.unmount()
  })

  it('opening as a side column moves no focus', async () => {
    const { wrapper, opener } = mountSheet({ sideColumn: true })
    await vi.waitFor(() => expect(sheet()).not.toBeNull())
    await nextTick()
    expect(document.activeElement).toBe(opener)
    expect(tabFromLastLeaves()).toBe(true)
    wrapper.unmount()
  })
})
