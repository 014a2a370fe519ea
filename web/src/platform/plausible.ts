// Page views and custom events for the public web site's analytics service.
// The tracker's address is a build setting (VITE_ANALYTICS_SCRIPT); without it,
// and always inside the native host or while prerendering, nothing is loaded or sent.
//
//   installAnalytics(router)              // once at boot, on the client
//   trackEvent('download', { os: 'mac' })
import type { Router } from 'vue-router'
import { isNativeHost } from './index'

type Command = ((...args: unknown[]) => void) & {
  q?: unknown[][]
  init?: (options?: Record<string, unknown>) => void
  o?: Record<string, unknown>
}

declare global {
  interface Window {
    plausible?: Command
  }
}

/** Marks the tracker's script element, so a second installation adds none. */
export const ANALYTICS_SCRIPT_MARKER = 'data-quillmere-analytics'

/** The tracker's address from the build settings; empty when analytics is off. */
export function analyticsScriptUrl(): string {
  const value: unknown = import.meta.env.VITE_ANALYTICS_SCRIPT
  return typeof value === 'string' ? value.trim() : ''
}

function onClient(): boolean {
  return typeof window !== 'undefined' && typeof document !== 'undefined' && !isNativeHost()
}

/** A command function that queues its calls until the tracker replaces it. */
function queueingCommand(): Command {
  const command: Command = (...args: unknown[]) => {
    ;(command.q ??= []).push(args)
  }
  command.init = (options) => {
    command.o = options ?? {}
  }
  return command
}

/** Load the tracker and report a page view after each navigation but the first. */
export function installAnalytics(router: Router, scriptUrl = analyticsScriptUrl()): void {
  if (!onClient() || !scriptUrl) return
  if (document.querySelector(`script[${ANALYTICS_SCRIPT_MARKER}]`)) return

  window.plausible ??= queueingCommand()
  const script = document.createElement('script')
  script.async = true
  script.src = scriptUrl
  script.setAttribute(ANALYTICS_SCRIPT_MARKER, '')
  document.head.appendChild(script)
  window.plausible.init?.()

  router.afterEach((_to, from, failure) => {
    // The first navigation of a page load comes from the empty start location.
    if (failure || from.matched.length === 0) return
    trackEvent('pageview')
  })
}

/** Send a custom event; properties are attached when given as an object. Never throws. */
export function trackEvent(name: string, properties?: unknown): void {
  try {
    if (!onClient() || typeof window.plausible !== 'function') return
    if (properties && typeof properties === 'object') window.plausible(name, { props: properties })
    else window.plausible(name)
  } catch {
    // Analytics must never disturb the page.
  }
}
