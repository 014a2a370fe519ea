import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import IconButton from './IconButton.vue'

describe('IconButton', () => {
  it('is named and titled by its label, mirrors a directional icon and passes clicks and test ids', async () => {
    const wrapper = mount(IconButton, {
      props: { icon: 'mdi:chevron-left', label: 'Back', flip: true },
      attrs: { 'data-testid': 'back' },
    })
    const button = wrapper.get('button')
    expect(button.attributes()).toMatchObject({
      type: 'button',
      'aria-label': 'Back',
      title: 'Back',
      'data-testid': 'back',
    })
    expect(button.get('svg').classes()).toContain('rtl-flip')
    await button.trigger('click')
    expect(wrapper.emitted('click')).toHaveLength(1)
  })

  it.each([
    [undefined, undefined],
    [false, 'false'],
    [true, 'true'],
  ])('pressed %s gives aria-pressed %s (a plain button announces no pressed state)', (pressed, shown) => {
    // Left out rather than passed as undefined, as the call sites of plain buttons do.
    const props = { icon: 'mdi:star', label: 'Star', ...(pressed !== undefined && { pressed }) }
    const button = mount(IconButton, { props }).get('button')
    expect(button.attributes('aria-pressed')).toBe(shown)
  })
})
