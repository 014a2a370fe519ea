import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import iconSet from '@/assets/mdi-used.json'
import Icon from './Icon.vue'

describe('Icon', () => {
  it('draws the same glyph with and without the "mdi:" prefix', () => {
    const prefixed = mount(Icon, { props: { icon: 'mdi:cart-outline' } })
    const bare = mount(Icon, { props: { icon: 'cart-outline' } })
    expect(prefixed.html()).toContain('<path')
    expect(prefixed.element.innerHTML).toBe(iconSet.icons['cart-outline'].body.replace('/>', '></path>'))
    expect(bare.html()).toBe(prefixed.html())
  })

  it.each(['mdi:no-such-icon', 'toString', 'mdi:__proto__', ''])('draws an empty glyph for %j', (name) => {
    const wrapper = mount(Icon, { props: { icon: name } })
    const svg = wrapper.get('svg')
    expect(svg.element.childElementCount).toBe(0)
    expect(svg.attributes()).toMatchObject({ width: '1em', height: '1em', viewBox: '0 0 24 24' })
  })

  it('is hidden from assistive technology', () => {
    const svg = mount(Icon, { props: { icon: 'mdi:check' } }).get('svg')
    expect(svg.attributes('aria-hidden')).toBe('true')
    expect(svg.attributes('role')).toBe('img')
  })
})

describe('the icon set', () => {
  it('holds exactly the 121 named glyphs, each with a body', () => {
    const names = Object.keys(iconSet.icons)
    expect(names).toHaveLength(121)
    for (const name of ['cart-outline', 'shield-crown-outline', 'weather-night', 'web', 'microsoft-windows', 'linux']) {
      expect(names).toContain(name)
    }
    for (const glyph of Object.values(iconSet.icons)) expect(glyph.body).toMatch(/^<path /)
  })
})
