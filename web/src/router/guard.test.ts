import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { setI18nLocale } from '@/plugins/i18n'
import { withEmptyScreens } from '@/testing/mount'
import { freshPinia } from '@/testing/session'
import { createRouteGuard, documentTitleFor, type GuardContext } from './guard'
import { routes } from './routes'

const signedOut: GuardContext = { signedIn: false, isAdmin: false, nativeHost: false, introSeen: false }
const customer: GuardContext = { ...signedOut, signedIn: true }
const admin: GuardContext = { ...customer, isAdmin: true }
const nativeFirstStart: GuardContext = { ...signedOut, nativeHost: true }
const nativeReturning: GuardContext = { ...nativeFirstStart, introSeen: true }
const nativeSignedIn: GuardContext = { ...customer, nativeHost: true, introSeen: true }

// The real table with every screen empty: the guard decides before any screen
// loads, and compiling the real screens here only makes the cases slow under load.
const routesWithEmptyScreens = withEmptyScreens(routes)

async function land(context: GuardContext, target: string) {
  const router = createRouter({ history: createMemoryHistory(), routes: routesWithEmptyScreens })
  router.beforeEach(createRouteGuard(() => context))
  await router.push(target)
  return router.currentRoute.value
}

beforeEach(() => {
  freshPinia()
  setI18nLocale('en')
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})

afterEach(() => {
  vi.restoreAllMocks()
})

describe('route guard', () => {
  it.each([
    ['signed out, web', signedOut, '/cart?tab=books&x=1', '/login?redirect=/cart%3Ftab%3Dbooks%26x%3D1'],
    ['signed out, web', signedOut, '/reader/12?page=3', '/login?redirect=/reader/12%3Fpage%3D3'],
    ['signed out, web', signedOut, '/library', '/login?redirect=/library'],
    ['signed out, web', signedOut, '/admin/users', '/login'],
    ['signed out, web', signedOut, '/admin', '/login'],
    ['signed out, web', signedOut, '/books', '/books'],
    ['signed out, web', signedOut, '/books/7', '/books/7'],
    ['signed out, web', signedOut, '/', '/'],
    ['signed out, web', signedOut, '/index.html', '/'],
    ['signed out, web', signedOut, '/intro', '/'],
    ['signed out, web', signedOut, '/packages', '/books'],
    ['signed out, web', signedOut, '/terms', '/terms'],
    ['customer', customer, '/admin/users', '/books'],
    ['customer', customer, '/admin', '/books'],
    ['customer', customer, '/login', '/books'],
    ['customer', customer, '/register', '/books'],
    ['customer', customer, '/', '/books'],
    ['customer', customer, '/intro', '/books'],
    ['customer', customer, '/cart?x=1', '/cart?x=1'],
    ['customer', customer, '/reader/12', '/reader/12'],
    ['admin', admin, '/admin', '/admin/books'],
    ['admin', admin, '/admin/sales', '/admin/sales'],
    ['admin', admin, '/login', '/books'],
    ['native, first start', nativeFirstStart, '/', '/intro'],
    ['native, first start', nativeFirstStart, '/index.html', '/intro'],
    ['native, first start', nativeFirstStart, '/books', '/intro'],
    ['native, first start', nativeFirstStart, '/login', '/intro'],
    ['native, first start', nativeFirstStart, '/intro', '/intro'],
    ['native, first start', nativeFirstStart, '/cart', '/intro'],
    ['native, introduction seen', nativeReturning, '/', '/login'],
    ['native, introduction seen', nativeReturning, '/index.html', '/login'],
    ['native, introduction seen', nativeReturning, '/intro', '/login'],
    ['native, introduction seen', nativeReturning, '/books', '/books'],
    ['native, introduction seen', nativeReturning, '/cart', '/login?redirect=/cart'],
    ['native, signed in', nativeSignedIn, '/intro', '/books'],
    ['native, signed in', nativeSignedIn, '/', '/books'],
    ['native, signed in', nativeSignedIn, '/wallet', '/wallet'],
  ])('%s: %s lands on %s', async (_who, context, target, expected) => {
    const route = await land(context, target)
    expect(decodeURIComponent(route.fullPath)).toBe(decodeURIComponent(expected))
  })

  it('keeps the full target, query included, in `redirect`', async () => {
    const route = await land(signedOut, '/cart?tab=books&x=1')
    expect(route.path).toBe('/login')
    expect(route.query.redirect).toBe('/cart?tab=books&x=1')
  })

  it('lets an unknown path through to an empty window titled with the app title', async () => {
    for (const context of [signedOut, customer]) {
      document.title = 'stale'
      const route = await land(context, '/no/such/page')
      expect(route.path).toBe('/no/such/page')
      expect(route.matched).toHaveLength(0)
      expect(document.title).toBe('Quillmere')
    }
  })

  it('titles the document by the route, but leaves the start page its own', async () => {
    await land(customer, '/cart')
    expect(document.title).toBe('Basket — Quillmere')
    document.title = 'Start page'
    await land(signedOut, '/')
    expect(document.title).toBe('Start page')
  })
})

describe('documentTitleFor', () => {
  it.each([
    [{ title: 'store' }, 'en', 'Book Store — Quillmere'],
    [{ title: 'adminUsers' }, 'en', 'Users — Quillmere'],
    [{ title: 'store' }, 'fa', 'فروشگاه — کوئیلمر'],
    [{ title: 'noSuchKey' }, 'en', 'Quillmere'],
    [{}, 'en', 'Quillmere'],
  ])('%j in %s is %j', (meta, language, expected) => {
    setI18nLocale(language)
    expect(documentTitleFor({ meta })).toBe(expected)
  })
})
