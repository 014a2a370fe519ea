// The guard that runs before every navigation: document title, then the admin,
// signed-in, guest and native-host rules, in that order; the first redirect wins.
import { ref } from 'vue'
import type { NavigationGuardWithThis, RouteLocationNormalized, RouteLocationRaw, Router } from 'vue-router'
import { isNativeHost } from '@/platform'
import { hasSeenIntro } from '@/platform/appIntro'
import { hasMessage, t } from '@/plugins/i18n'
import { useAuthStore } from '@/stores/auth'
import { paths, routeNames } from './paths'

/**
 * The title chosen at the last navigation. The root component hands it to the
 * head manager too, so that a screen's own head entry going away (the start
 * page's) does not bring back a stale title.
 */
export const navigationTitle = ref<string | null>(null)

/** What the guard needs to know about the session and the environment. */
export interface GuardContext {
  signedIn: boolean
  isAdmin: boolean
  nativeHost: boolean
  introSeen: boolean
}

/** The document title for a route: its `nav` text and the app title, or the app title alone. */
export function documentTitleFor(route: Pick<RouteLocationNormalized, 'meta'>): string {
  const appTitle = t('app.title')
  const key = route.meta.title ? `nav.${route.meta.title}` : ''
  return key && hasMessage(key) ? `${t(key)} — ${appTitle}` : appTitle
}

/** Where a navigation to `to` must go instead, or null to let it through. */
export function redirectFor(to: RouteLocationNormalized, context: GuardContext): RouteLocationRaw | null {
  if (to.meta.admin && !context.isAdmin) return context.signedIn ? paths.books : paths.login
  if (to.matched.some((record) => record.meta.auth) && !context.signedIn) {
    return paths.loginThen(to.fullPath)
  }
  if (to.meta.guest && context.signedIn) return paths.books
  if (context.nativeHost && !context.signedIn) {
    if (!context.introSeen && to.name !== routeNames.intro) return paths.intro
    if (to.name === routeNames.intro && context.introSeen) return paths.login
    if (to.name === routeNames.landing || to.path === paths.landing) return paths.login
  } else if (to.meta.nativeOnly) {
    return paths.landing
  }
  return null
}

/** The before-each guard, reading the session and environment on every navigation. */
export function createRouteGuard(readContext: () => GuardContext): NavigationGuardWithThis<undefined> {
  return (to) => {
    if (typeof document !== 'undefined' && to.path !== paths.landing) {
      navigationTitle.value = documentTitleFor(to)
      document.title = navigationTitle.value
    }
    return redirectFor(to, readContext()) ?? true
  }
}

/** The guard's view of the running app. */
export function currentGuardContext(): GuardContext {
  const auth = useAuthStore()
  return {
    signedIn: auth.isAuthenticated,
    isAdmin: auth.isAdmin,
    nativeHost: isNativeHost(),
    introSeen: hasSeenIntro(),
  }
}

/** Install the guard once, before the first navigation. */
export function installRouterGuards(router: Router): void {
  router.beforeEach(createRouteGuard(currentGuardContext))
}
