// Mounting for the component tests: the real catalogue in English, a fresh
// store container and head manager, the globally registered components, and
// for a screen its router and signed-in user.
//   const { wrapper, router } = await mountScreen(BookDetailView, {
//     path: '/books/12',
//     route: '/books/:id',
//     user: 'customer',
//   })
import { flushPromises, mount } from '@vue/test-utils'
import { createHead } from '@unhead/vue/client'
import { createPinia, setActivePinia, type Pinia } from 'pinia'
import type { Component } from 'vue'
import { createMemoryHistory, createRouter, type Router, type RouteRecordRaw } from 'vue-router'
import { i18n, setI18nLocale } from '@/plugins/i18n'
import { connectApiClient } from '@/stores/session'
import BrandLogo from '@/components/BrandLogo.vue'
import Icon from '@/components/Icon.vue'
import SearchInput from '@/components/SearchInput.vue'
import { signIn, type TestUser } from './session'

export type { TestUser }

/** The `global` mount options every component test shares; makes `pinia` the active container. */
export function testGlobals(pinia: Pinia = createPinia()) {
  setActivePinia(pinia)
  setI18nLocale('en')
  return {
    plugins: [i18n, pinia, createHead()],
    components: { Icon, BrandLogo, SearchInput },
  }
}

/** A screen that renders nothing, for the places a test only navigates to. */
const emptyScreen: Component = { render: () => null }

/** `screen` on the route `pattern`; every other path reaches an empty screen. */
export function routesTo(pattern: string, screen: Component): RouteRecordRaw[] {
  return [
    { path: pattern, component: screen },
    { path: '/:elsewhere(.*)*', component: emptyScreen },
  ]
}

/**
 * A route table (the app's own) with every lazily loaded screen empty and the
 * layouts kept: for tests of the frame or of navigation, where compiling the
 * real screens only slows the cases down.
 */
export function withEmptyScreens(records: readonly RouteRecordRaw[]): RouteRecordRaw[] {
  return records.map((record) => {
    const lazy = 'component' in record && typeof record.component === 'function'
    const children = record.children ? { children: withEmptyScreens(record.children) } : {}
    return { ...record, ...(lazy ? { component: emptyScreen } : {}), ...children } as RouteRecordRaw
  })
}

type MountOptions<T> = NonNullable<Parameters<typeof mount<T>>[1]>

export interface ScreenOptions<T = Component> {
  /** Where the router is before mounting; '/' by default. */
  path?: string
  /** The route pattern the component is on (e.g. '/books/:id'); without it every path shows it. */
  route?: string
  /** A whole route table instead; the component is then mounted as given (App, RouterView). */
  routes?: RouteRecordRaw[]
  /** Who is signed in; nobody by default. */
  user?: TestUser
  /** The store container to use, when the test prepares stores before mounting. */
  pinia?: Pinia
  props?: MountOptions<T>['props']
  attachTo?: Element | string
}

export interface MountedScreen<T = Component> {
  wrapper: ReturnType<typeof mount<T>>
  router: Router
  pinia: Pinia
}

/**
 * Mount `component` as the app would show it: a memory-history router at
 * `path`, the user's session in storage, the plugins and global components;
 * resolves once the promises its mounting started have settled.
 */
export async function mountScreen<T extends Component>(
  component: T,
  options: ScreenOptions<T> = {},
): Promise<MountedScreen<T>> {
  const pinia = options.pinia ?? createPinia()
  const global = testGlobals(pinia)
  connectApiClient(pinia)
  signIn(options.user ?? null, pinia)
  const router = createRouter({
    history: createMemoryHistory(),
    routes:
      options.routes ??
      (options.route ? routesTo(options.route, component) : [{ path: '/:path(.*)*', component }]),
  })
  await router.push(options.path ?? '/')
  const wrapper = mount(component, {
    props: options.props,
    attachTo: options.attachTo,
    global: { ...global, plugins: [...global.plugins, router] },
  })
  await flushPromises()
  return { wrapper, router, pinia }
}
