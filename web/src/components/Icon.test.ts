import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import moreSet from '@/assets/mdi-more.json'
import shellSet from '@/assets/mdi-shell.json'
import { quotedInSources } from '@/testing/sources'
import Icon, { loadAllGlyphs } from './Icon.vue'

const iconSet = { icons: { ...shellSet.icons, ...moreSet.icons } }

describe('Icon', () => {
  it('draws the same glyph with and without the "mdi:" prefix', () => {
    const prefixed = mount(Icon, { props: { icon: 'mdi:cart-outline' } })
    const bare = mount(Icon, { props: { icon: 'cart-outline' } })
    expect(prefixed.html()).toContain('<path')
    expect(prefixed.element.innerHTML).toBe(iconSet.icons['cart-outline'].body.replace('/>', '></path>'))
    expect(bare.html()).toBe(prefixed.html())
  })

  it('draws a glyph outside the first load once the rest of the set has arrived', async () => {
    expect(Object.hasOwn(shellSet.icons, 'microsoft-windows')).toBe(false)
    const wrapper = mount(Icon, { props: { icon: 'mdi:microsoft-windows' } })
    await loadAllGlyphs()
    await nextTick()
    expect(wrapper.element.innerHTML).toBe(moreSet.icons['microsoft-windows'].body.replace('/>', '></path>'))
  })

  it.each(['mdi:no-such-icon', 'toString', 'mdi:__proto__', ''])('draws an empty glyph for %j', (name) => {
    const wrapper = mount(Icon, { props: { icon: name } })
    const svg = wrapper.get('svg')
    expect(svg.element.childElementCount).toBe(0)
    expect(svg.attributes()).toMatchObject({ width: '1em', height: '1em', viewBox: '0 0 24 24' })
  })

  it('draws every glyph of the set in the text colour, as in dark mode', async () => {
    await loadAllGlyphs()
    const uncoloured = Object.keys(iconSet.icons).filter((name) => {
      const paths = mount(Icon, { props: { icon: name } }).findAll('path')
      return paths.length === 0 || paths.some((path) => path.attributes('fill') !== 'currentColor')
    })
    expect(uncoloured).toEqual([])
  })

  it('is hidden from assistive technology', () => {
    const svg = mount(Icon, { props: { icon: 'mdi:check' } }).get('svg')
    expect(svg.attributes('aria-hidden')).toBe('true')
    expect(svg.attributes('role')).toBe('img')
  })
})

describe('the icon set', () => {
  it('holds every glyph the sources name, each with a body, each in one part', () => {
    const named = quotedInSources(/^mdi:[a-z0-9-]+$/)
    expect(named.size).toBeGreaterThan(50)
    const missing = [...named]
      .filter(([name]) => !Object.hasOwn(iconSet.icons, name.slice('mdi:'.length)))
      .map(([name, file]) => `${name} (${file})`)
    expect(missing).toEqual([])
    for (const name of Object.keys(shellSet.icons)) expect(Object.hasOwn(moreSet.icons, name)).toBe(false)
    for (const glyph of Object.values(iconSet.icons)) expect(glyph.body).toMatch(/^<path /)
  })
})
