// Keeps keyboard focus inside a dialog while it is open: focus moves into the
// panel when it opens, Tab and Shift+Tab wrap around inside it, and the element
// that had focus before gets it back when the dialog closes.
//   const panel = ref<HTMLElement | null>(null)
//   useFocusTrap(panel, () => props.modelValue)
import { nextTick, onScopeDispose, toValue, watch, type MaybeRefOrGetter, type Ref } from 'vue'

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
  '[contenteditable="true"]',
].join(',')

/** The elements inside `root` that Tab can reach, in document order. */
export function focusableIn(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (element) => !element.hasAttribute('inert') && element.getAttribute('aria-hidden') !== 'true',
  )
}

export interface FocusTrapOptions {
  /** Element to focus first; by default the first focusable one, else the panel. */
  initialFocus?: () => HTMLElement | null | undefined
}

export function useFocusTrap(
  panel: Ref<HTMLElement | null | undefined>,
  active: MaybeRefOrGetter<boolean>,
  options: FocusTrapOptions = {},
): void {
  let returnTo: HTMLElement | null = null
  let trappedPanel: HTMLElement | null = null

  function onKeyDown(event: KeyboardEvent): void {
    if (event.key !== 'Tab' || !trappedPanel) return
    const items = focusableIn(trappedPanel)
    if (items.length === 0) {
      event.preventDefault()
      trappedPanel.focus()
      return
    }
    const first = items[0]
    const last = items[items.length - 1]
    const current = document.activeElement
    const inside = current instanceof HTMLElement && trappedPanel.contains(current)
    if (event.shiftKey && (current === first || !inside || current === trappedPanel)) {
      event.preventDefault()
      last.focus()
    } else if (!event.shiftKey && (current === last || !inside)) {
      event.preventDefault()
      first.focus()
    }
  }

  function release(): void {
    trappedPanel?.removeEventListener('keydown', onKeyDown)
    trappedPanel = null
    const target = returnTo
    returnTo = null
    if (target && target.isConnected) target.focus()
  }

  async function engage(): Promise<void> {
    const previous = document.activeElement
    returnTo = previous instanceof HTMLElement && previous !== document.body ? previous : null
    await nextTick()
    const element = panel.value
    if (!element || !toValue(active)) return
    trappedPanel = element
    element.addEventListener('keydown', onKeyDown)
    if (element.contains(document.activeElement)) return
    const target = options.initialFocus?.() || focusableIn(element)[0] || element
    target.focus()
  }

  const stop = watch(
    () => Boolean(toValue(active)),
    (on) => {
      if (typeof document === 'undefined') return
      if (on) void engage()
      else release()
    },
    { immediate: true },
  )

  onScopeDispose(() => {
    stop()
    if (trappedPanel || returnTo) release()
  })
}
