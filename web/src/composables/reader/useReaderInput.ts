// Reader input: keys on the window (with annotation undo and redo in annotate
// mode), and on the scroller the wheel (paging at the page's edges, zooming
// with Ctrl or Meta), one-finger swipes and two-finger pinches. Gesture page
// turns pass the gates; key paging does not.
import { useEventListener } from '@vueuse/core'
import {
  createWheelTracker,
  endSwipe,
  gestureTurnAllowed,
  moveSwipe,
  scrollEdges,
  startSwipe,
  zoomGestureAllowed,
  type GestureGateState,
  type ScrollTarget,
  type SwipeTrack,
  type TurnSign,
} from '@/domain/reader/gestures'
import type { PagePipeline } from './usePagePipeline'
import type { ReaderState } from './readerState'
import type { ReaderZoom } from './useReaderZoom'
import { pinchZoom } from '@/domain/reader/zoom'

export interface InputActions {
  rightToLeft(): boolean
  toggleFullscreen(): void
  toggleBookmark(): void
  /** Ctrl/⌘+F: open the search inside the book. */
  openSearch(): void
  /** Escape: leave annotate mode when on, else close the search, else the contents panel. */
  escape(): void
  /** Annotation undo and redo (annotate mode only). */
  undo(): void
  redo(): void
  now(): number
}

interface Pinch {
  distance: number
  zoom: number
}

const touchDistance = (a: Touch, b: Touch) =>
  Math.max(1, Math.hypot(a.clientX - b.clientX, a.clientY - b.clientY))
const touchMidpoint = (a: Touch, b: Touch) => ({
  x: (a.clientX + b.clientX) / 2,
  y: (a.clientY + b.clientY) / 2,
})

/** Where a focused control is part of the reader's bars: Space there turns the page. */
const READER_BAR = '[data-reader-bar], [role="toolbar"]'

const CONTROL = 'button, a[href], select, summary, [role="button"], [role="tab"]'

function isTextField(target: HTMLElement): boolean {
  return target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.isContentEditable
}

/**
 * Keys the focused element handles itself: every key in a text field, and
 * Space on a control outside the reader's bars (a tool in the tools panel, a
 * tab), which presses it. Space on a bar's button turns the page instead.
 */
export function keyBelongsToTarget(event: KeyboardEvent): boolean {
  const target = event.target as HTMLElement | null
  if (!target || typeof target.closest !== 'function') return false
  if (isTextField(target)) return true
  return event.key === ' ' && !!target.closest(CONTROL) && !target.closest(READER_BAR)
}

const LETTER_BY_POSITION: Readonly<Record<string, string>> = { KeyZ: 'z', KeyY: 'y' }

/**
 * Ctrl/⌘+Z undoes; Ctrl/⌘+Shift+Z and Ctrl+Y redo. On a layout without Latin
 * letters (Persian) the key's position tells the letter.
 */
function historyKey(event: KeyboardEvent): 'undo' | 'redo' | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null
  const letter = /^[a-z]$/i.test(event.key) ? event.key.toLowerCase() : LETTER_BY_POSITION[event.code]
  if (letter === 'z') return event.shiftKey ? 'redo' : 'undo'
  if (letter === 'y' && event.ctrlKey && !event.shiftKey) return 'redo'
  return null
}

/** F by letter, or by the key's position on a layout without Latin letters (Persian). */
const findKey = (event: KeyboardEvent) =>
  /^[a-z]$/i.test(event.key) ? event.key.toLowerCase() === 'f' : event.code === 'KeyF'

/**
 * Space taken for paging on a focused button: the button must not also press
 * itself, which browsers do when Space comes up (a focused bookmark star would
 * toggle the bookmark), so the key's release loses its default too.
 */
function onKeyUp(event: KeyboardEvent) {
  if (
    event.key === ' ' &&
    !keyBelongsToTarget(event) &&
    (event.target as HTMLElement | null)?.closest?.(CONTROL)
  )
    event.preventDefault()
}

export function useReaderInput(
  state: ReaderState,
  pipeline: PagePipeline,
  zoom: ReaderZoom,
  actions: InputActions,
) {
  const wheel = createWheelTracker()
  let swipe: SwipeTrack | null = null
  let pinch: Pinch | null = null

  function gates(): GestureGateState {
    return {
      now: actions.now(),
      navigationLock: state.navigationLock,
      turning: state.turning.value,
      backgroundLoad: state.backgroundLoad.value,
      annotateMode: state.annotateMode.value,
      drawing: state.drawing.value,
      toolsOpen: state.toolsOpen.value,
      contentsOpen: state.contentsOpen.value,
      hasError: !!state.error.value,
      purchaseRequired: state.purchaseRequired.value,
      zoom: state.zoom.value,
    }
  }

  /** A gesture page turn; answers whether one started. */
  function gestureTurn(sign: TurnSign, target?: ScrollTarget): boolean {
    if (!gestureTurnAllowed(gates())) return false
    const page = state.currentPage.value + sign
    if (page < 1 || page > pipeline.readable.value) return false
    void pipeline.goToPage(page, sign > 0 ? 'forward' : 'back', target ?? (sign > 0 ? 'top' : 'bottom'))
    return true
  }

  function onKey(event: KeyboardEvent) {
    if (!state.opened.value || keyBelongsToTarget(event)) return
    const history = state.annotateMode.value ? historyKey(event) : null
    if (history) {
      event.preventDefault()
      actions[history]()
      return
    }
    const modified = event.ctrlKey || event.metaKey
    if (modified && !event.altKey && !event.shiftKey && findKey(event)) {
      event.preventDefault()
      actions.openSearch()
      return
    }
    const rtl = actions.rightToLeft()
    let run: (() => void) | null = null
    if (modified && (event.key === '+' || event.key === '=')) run = () => void zoom.zoomIn()
    else if (modified && event.key === '-') run = () => void zoom.zoomOut()
    else if (['ArrowDown', 'PageDown', ' '].includes(event.key)) run = pipeline.nextPage
    else if (['ArrowUp', 'PageUp'].includes(event.key)) run = pipeline.previousPage
    else if (event.key === 'ArrowRight') run = rtl ? pipeline.previousPage : pipeline.nextPage
    else if (event.key === 'ArrowLeft') run = rtl ? pipeline.nextPage : pipeline.previousPage
    if (run) {
      event.preventDefault()
      run()
      return
    }
    if (modified || event.altKey) return
    if (event.key === 'f' || event.key === 'F') actions.toggleFullscreen()
    else if (event.key === 'b' || event.key === 'B') actions.toggleBookmark()
    else if (event.key === 'Escape') actions.escape()
  }

  function onWheel(event: WheelEvent) {
    const scroller = state.pageScrollEl.value
    if (!scroller) return
    const current = gates()
    const decision = wheel.decide({
      deltaY: event.deltaY,
      modified: event.ctrlKey || event.metaKey,
      zoomAllowed: zoomGestureAllowed(current),
      turnAllowed: gestureTurnAllowed(current),
      edges: scrollEdges(scroller),
    })
    if (decision.kind === 'zoom') {
      event.preventDefault()
      void zoom.zoomTo(state.zoom.value + decision.by, { x: event.clientX, y: event.clientY })
    } else if (decision.kind === 'turn' && gestureTurn(decision.sign)) event.preventDefault()
  }

  function onTouchStart(event: TouchEvent) {
    const scroller = state.pageScrollEl.value
    if (!scroller) return
    if (event.touches.length === 2 && zoomGestureAllowed(gates())) {
      swipe = null
      pinch = { distance: touchDistance(event.touches[0]!, event.touches[1]!), zoom: state.zoom.value }
      return
    }
    if (event.touches.length !== 1 || pinch || !gestureTurnAllowed(gates())) {
      swipe = null
      return
    }
    const touch = event.touches[0]!
    swipe = startSwipe(touch.clientX, touch.clientY, scrollEdges(scroller))
  }

  function onTouchMove(event: TouchEvent) {
    if (pinch) {
      if (event.touches.length !== 2) return
      event.preventDefault()
      const [a, b] = [event.touches[0]!, event.touches[1]!]
      void zoom.zoomTo(pinchZoom(pinch.zoom, pinch.distance, touchDistance(a, b)), touchMidpoint(a, b))
      return
    }
    if (!swipe || event.touches.length !== 1) return
    if (!gestureTurnAllowed(gates())) {
      swipe = null
      return
    }
    const touch = event.touches[0]!
    if (moveSwipe(swipe, touch.clientX, touch.clientY) && event.cancelable) event.preventDefault()
  }

  function onTouchEnd(event: TouchEvent) {
    if (pinch) {
      if (event.touches.length < 2) {
        pinch = null
        swipe = null
      }
      return
    }
    const track = swipe
    swipe = null
    const touch = event.changedTouches[0]
    if (!track || !touch || !gestureTurnAllowed(gates())) return
    const turn = endSwipe(track, touch.clientX, touch.clientY, actions.rightToLeft())
    if (turn) gestureTurn(turn.sign, turn.target)
  }

  useEventListener(window, 'keydown', onKey)
  useEventListener(window, 'keyup', (event: KeyboardEvent) => {
    if (state.opened.value) onKeyUp(event)
  })
  const scroller = () => state.pageScrollEl.value
  useEventListener(scroller, 'wheel', onWheel, { passive: false })
  useEventListener(scroller, 'touchstart', onTouchStart, { passive: true })
  useEventListener(scroller, 'touchmove', onTouchMove, { passive: false })
  useEventListener(scroller, 'touchend', onTouchEnd)
  useEventListener(scroller, 'touchcancel', onTouchEnd)

  /** Forget wheel, swipe and pinch state (every page change and on close). */
  function reset() {
    wheel.reset()
    swipe = null
    pinch = null
  }

  return { reset, resetWheel: () => wheel.reset(), gestureTurn }
}
