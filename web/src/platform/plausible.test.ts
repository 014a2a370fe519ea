import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { defineComponent } from 'vue'
import { createMemoryHistory, createRouter } from 'vue-router'
import { ANALYTICS_SCRIPT_MARKER, installAnalytics, trackEvent } from './plausible'
import { installNativeHost, removeNativeHost } from './testing'

const Screen = defineComponent({ render: () => null })
const SCRIPT = 'https://stats.example.test/js/tracker.js'

function makeRouter() {
  return createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', component: Screen },
      { path: '/books', component: Screen },
    ],
  })
}

const scripts = () => document.querySelectorAll(`script[${ANALYTICS_SCRIPT_MARKER}]`)
const queued = () => (window.plausible?.q ?? []).map((args) => args[0])

beforeEach(() => {
  document.head.innerHTML = ''
  delete window.plausible
  removeNativeHost()
})

afterEach(() => {
  removeNativeHost()
})

describe('analytics', () => {
  it('adds one tracker script even when installed twice, and no page view for the first navigation', async () => {
    const router = makeRouter()
    installAnalytics(router, SCRIPT)
    installAnalytics(router, SCRIPT)
    expect(scripts()).toHaveLength(1)
    expect((scripts()[0] as HTMLScriptElement).async).toBe(true)
    expect(window.plausible?.o).toEqual({})

    await router.push('/')
    expect(queued()).toEqual([])
    await router.push('/books')
    expect(queued()).toEqual(['pageview'])
  })

  it('sends custom events with properties only when they are an object', () => {
    installAnalytics(makeRouter(), SCRIPT)
    trackEvent('download', { os: 'mac' })
    trackEvent('signup', 'not an object')
    expect(window.plausible?.q).toEqual([['download', { props: { os: 'mac' } }], ['signup']])
  })

  it('loads and sends nothing inside the native host or without a script address', () => {
    installNativeHost()
    installAnalytics(makeRouter(), SCRIPT)
    expect(scripts()).toHaveLength(0)
    window.plausible = Object.assign((...args: unknown[]) => void args, { q: [] })
    trackEvent('download')
    expect(window.plausible.q).toEqual([])

    removeNativeHost()
    delete window.plausible
    installAnalytics(makeRouter(), '')
    expect(scripts()).toHaveLength(0)
    expect(() => trackEvent('download')).not.toThrow()
  })

  it('never throws from trackEvent', () => {
    window.plausible = () => {
      throw new Error('blocked')
    }
    expect(() => trackEvent('download', { a: 1 })).not.toThrow()
  })
})
