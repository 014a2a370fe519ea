// Decisions behind gesture paging and zooming: which gestures the reader's state
// allows, where the scroller stands, the wheel's edge dwell and thresholds and
// the swipe's axis locking and thresholds. No DOM events here: the caller feeds
// numbers in and acts on the decision that comes out.

export interface GestureGateState {
  now: number
  navigationLock: number
  turning: boolean
  backgroundLoad: boolean
  annotateMode: boolean
  drawing: boolean
  toolsOpen: boolean
  contentsOpen: boolean
  hasError: boolean
  purchaseRequired: boolean
  zoom: number
}

function annotationAndPanelsClear(state: GestureGateState): boolean {
  return (
    !state.annotateMode &&
    !state.drawing &&
    !state.toolsOpen &&
    !state.contentsOpen &&
    !state.hasError &&
    !state.purchaseRequired
  )
}

/** A wheel or swipe may turn the page. */
export function gestureTurnAllowed(state: GestureGateState): boolean {
  return (
    state.now >= state.navigationLock &&
    !state.turning &&
    !state.backgroundLoad &&
    state.zoom === 100 &&
    annotationAndPanelsClear(state)
  )
}

/** A modified wheel or a pinch may zoom. */
export function zoomGestureAllowed(state: GestureGateState): boolean {
  return annotationAndPanelsClear(state)
}

export interface ScrollEdges {
  atTop: boolean
  atBottom: boolean
  scrollable: boolean
}

const EDGE_TOLERANCE = 3

export function scrollEdges(scroller: {
  scrollTop: number
  scrollHeight: number
  clientHeight: number
}): ScrollEdges {
  const { scrollTop, scrollHeight, clientHeight } = scroller
  return {
    atTop: scrollTop <= EDGE_TOLERANCE,
    atBottom: scrollHeight - scrollTop - clientHeight <= EDGE_TOLERANCE,
    scrollable: scrollHeight > clientHeight + EDGE_TOLERANCE,
  }
}

export type TurnSign = 1 | -1
export type ScrollTarget = 'top' | 'bottom'

export type WheelDecision =
  | { kind: 'zoom'; by: 25 | -25 }
  | { kind: 'turn'; sign: TurnSign }
  /** Let the page scroll as usual. */
  | { kind: 'scroll' }
  | { kind: 'ignore' }

export interface WheelInput {
  deltaY: number
  modified: boolean
  zoomAllowed: boolean
  turnAllowed: boolean
  edges: ScrollEdges
}

interface Timers {
  set(run: () => void, ms: number): ReturnType<typeof setTimeout>
  clear(id: ReturnType<typeof setTimeout>): void
}

const browserTimers: Timers = { set: (run, ms) => setTimeout(run, ms), clear: (id) => clearTimeout(id) }

export const WHEEL_DWELL_MS = 320
export const WHEEL_SUM_RESET_MS = 320

export interface WheelTracker {
  decide(input: WheelInput): WheelDecision
  /** Disarm, zero the sum and cancel both timers. */
  reset(): void
}

/**
 * The wheel turns a scrollable page only after the pointer has rested on its
 * edge for a moment and then pushed on by 240 units; a page that fits turns
 * after 120 units.
 */
export function createWheelTracker(timers: Timers = browserTimers): WheelTracker {
  let armed = false
  let sum = 0
  let dwell: ReturnType<typeof setTimeout> | null = null
  let sumReset: ReturnType<typeof setTimeout> | null = null

  function reset() {
    armed = false
    sum = 0
    if (dwell !== null) timers.clear(dwell)
    if (sumReset !== null) timers.clear(sumReset)
    dwell = null
    sumReset = null
  }

  function decide({ deltaY, modified, zoomAllowed, turnAllowed, edges }: WheelInput): WheelDecision {
    if (modified && zoomAllowed) return { kind: 'zoom', by: deltaY > 0 ? -25 : 25 }
    if (!turnAllowed || Math.abs(deltaY) < 2) return { kind: 'ignore' }
    const down = deltaY > 0
    if ((down && !edges.atBottom) || (!down && !edges.atTop)) {
      reset()
      return { kind: 'scroll' }
    }
    if (!edges.scrollable) armed = true
    if (!armed) {
      dwell ??= timers.set(() => {
        armed = true
        sum = 0
        dwell = null
      }, WHEEL_DWELL_MS)
      sum = 0
      return { kind: 'ignore' }
    }
    sum += deltaY
    if (sumReset !== null) timers.clear(sumReset)
    sumReset = timers.set(() => {
      sum = 0
      sumReset = null
    }, WHEEL_SUM_RESET_MS)
    if (Math.abs(sum) < (edges.scrollable ? 240 : 120)) return { kind: 'ignore' }
    const sign: TurnSign = sum > 0 ? 1 : -1
    reset()
    return { kind: 'turn', sign }
  }

  return { decide, reset }
}

export interface SwipeTrack extends ScrollEdges {
  startX: number
  startY: number
  axis: 'x' | 'y' | null
  locked: boolean
}

export function startSwipe(x: number, y: number, edges: ScrollEdges): SwipeTrack {
  return { ...edges, startX: x, startY: y, axis: null, locked: false }
}

/** Follow a finger: decides the axis, locks the swipe; true when default scrolling must stop. */
export function moveSwipe(track: SwipeTrack, x: number, y: number): boolean {
  const dx = x - track.startX
  const dy = y - track.startY
  if (track.axis === null) {
    if (Math.abs(dx) < 10 && Math.abs(dy) < 10) return false
    track.axis = Math.abs(dx) > Math.abs(dy) ? 'x' : 'y'
  }
  if (!track.locked) {
    if (track.axis === 'x') track.locked = Math.abs(dx) > 12
    else {
      const pull = track.scrollable ? 36 : 18
      track.locked = (dy < -pull && track.atBottom) || (dy > pull && track.atTop)
    }
  }
  return track.locked
}

export interface SwipeTurn {
  sign: TurnSign
  target?: ScrollTarget
}

/** The page turn a finished swipe asks for, or null. */
export function endSwipe(track: SwipeTrack, x: number, y: number, rightToLeft: boolean): SwipeTurn | null {
  const dx = x - track.startX
  const dy = y - track.startY
  if (track.axis === 'x' || Math.abs(dx) >= Math.abs(dy)) {
    if (Math.abs(dx) < 56 || Math.abs(dy) > 72) return null
    const forward = rightToLeft ? dx > 0 : dx < 0
    return { sign: forward ? 1 : -1 }
  }
  const distance = track.scrollable ? 120 : 56
  if (Math.abs(dy) < distance || Math.abs(dx) > 72) return null
  if (track.scrollable && !track.locked) return null
  if (dy < 0 && track.atBottom) return { sign: 1, target: 'top' }
  if (dy > 0 && track.atTop) return { sign: -1, target: 'bottom' }
  return null
}
