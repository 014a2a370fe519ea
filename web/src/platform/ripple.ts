// The press ripple: a spreading circle under the pointer on buttons, button-
// styled links and elements marked for it. One passive capturing listener on
// the document does the work for the whole page.
//
//   installRipple()   // once at boot; later calls do nothing

/** Root-element attribute set to "1" once the listener is installed. */
export const RIPPLE_MARKER = 'data-ripple-installed'
/** Set to "1" on a host whose static position the ripple made relative. */
export const RIPPLE_POSITIONED = 'data-ripple-positioned'
/** The longest an ink circle stays in the document. */
export const RIPPLE_MAX_MS = 700

const BUTTON_STYLES = ['btn', 'btn-primary', 'btn-secondary', 'btn-ghost']

function isRippleCandidate(element: Element): boolean {
  if (element instanceof HTMLButtonElement) {
    return !element.disabled && !element.hasAttribute('disabled') && !element.hasAttribute('data-no-ripple')
  }
  if (
    element instanceof HTMLAnchorElement &&
    BUTTON_STYLES.some((name) => element.classList.contains(name))
  ) {
    return true
  }
  return element.classList.contains('ripple') || element.hasAttribute('data-ripple')
}

/** The element a press on `target` ripples, or null when none may. */
export function rippleHostFor(target: EventTarget | null): HTMLElement | null {
  let element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null
  while (element && !isRippleCandidate(element)) element = element.parentElement
  if (!(element instanceof HTMLElement)) return null
  if (element.closest('[data-no-ripple]')) return null
  if (element.hasAttribute('disabled') || element.getAttribute('aria-disabled') === 'true') return null
  return element
}

/** Diameter of the ink circle for a host of this size: twice its diagonal, at least 8 px. */
export function rippleDiameter(width: number, height: number): number {
  return Math.max(2 * Math.hypot(width, height), 8)
}

function prefersReducedMotion(): boolean {
  try {
    return window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false
  } catch {
    return false
  }
}

function isPrimaryPress(event: PointerEvent): boolean {
  if (typeof event.button === 'number' && event.button !== 0) return false
  return event.pointerType !== 'mouse' || event.buttons === 1
}

/** Draw one ink circle in `host`, centred at the viewport point (clientX, clientY). */
export function spawnRipple(host: HTMLElement, clientX: number, clientY: number): HTMLSpanElement | null {
  const position = getComputedStyle(host).position
  if (!position || position === 'static') {
    host.style.position = 'relative'
    host.setAttribute(RIPPLE_POSITIONED, '1')
  }
  host.classList.add('ripple-host')

  const box = host.getBoundingClientRect()
  if (box.width < 2 || box.height < 2) return null
  const size = rippleDiameter(box.width, box.height)
  const ink = document.createElement('span')
  ink.className = 'ripple-ink'
  ink.setAttribute('aria-hidden', 'true')
  Object.assign(ink.style, {
    width: `${size}px`,
    height: `${size}px`,
    left: `${clientX - box.left - size / 2}px`,
    top: `${clientY - box.top - size / 2}px`,
  })

  const timer = setTimeout(() => ink.remove(), RIPPLE_MAX_MS)
  ink.addEventListener('animationend', () => {
    clearTimeout(timer)
    ink.remove()
  })
  host.appendChild(ink)
  return ink
}

function onPointerDown(event: PointerEvent): void {
  if (!isPrimaryPress(event)) return
  const host = rippleHostFor(event.target)
  if (!host || prefersReducedMotion()) return
  spawnRipple(host, event.clientX, event.clientY)
}

/** Install the listener once per document. */
export function installRipple(): void {
  if (typeof document === 'undefined') return
  const root = document.documentElement
  if (root.getAttribute(RIPPLE_MARKER) === '1') return
  root.setAttribute(RIPPLE_MARKER, '1')
  document.addEventListener('pointerdown', onPointerDown, { capture: true, passive: true })
}
