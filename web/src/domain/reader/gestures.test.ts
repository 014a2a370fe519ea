import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  createWheelTracker,
  endSwipe,
  gestureTurnAllowed,
  moveSwipe,
  scrollEdges,
  startSwipe,
  zoomGestureAllowed,
  type GestureGateState,
  type ScrollEdges,
  type WheelInput,
} from './gestures'

const calm: GestureGateState = {
  now: 1000,
  navigationLock: 500,
  turning: false,
  backgroundLoad: false,
  annotateMode: false,
  drawing: false,
  toolsOpen: false,
  contentsOpen: false,
  hasError: false,
  purchaseRequired: false,
  zoom: 100,
}

describe('gesture gates', () => {
  it.each<[string, Partial<GestureGateState>, boolean, boolean]>([
    ['nothing in the way', {}, true, true],
    ['navigation lock still running', { navigationLock: 1200 }, false, true],
    ['turning', { turning: true }, false, true],
    ['background load', { backgroundLoad: true }, false, true],
    ['zoomed to 125', { zoom: 125 }, false, true],
    ['annotate mode', { annotateMode: true }, false, false],
    ['drawing', { drawing: true }, false, false],
    ['tools panel open', { toolsOpen: true }, false, false],
    ['contents panel open', { contentsOpen: true }, false, false],
    ['error shown', { hasError: true }, false, false],
    ['purchase required', { purchaseRequired: true }, false, false],
  ])('%s: turn %s, zoom %s', (_case, change, turn, zoom) => {
    expect(gestureTurnAllowed({ ...calm, ...change })).toBe(turn)
    expect(zoomGestureAllowed({ ...calm, ...change })).toBe(zoom)
  })

  it.each([
    [
      { scrollTop: 0, scrollHeight: 2000, clientHeight: 800 },
      { atTop: true, atBottom: false, scrollable: true },
    ],
    [
      { scrollTop: 1197, scrollHeight: 2000, clientHeight: 800 },
      { atTop: false, atBottom: true, scrollable: true },
    ],
    [
      { scrollTop: 0, scrollHeight: 802, clientHeight: 800 },
      { atTop: true, atBottom: true, scrollable: false },
    ],
  ])('scroll edges of %j', (box, edges) => expect(scrollEdges(box)).toEqual(edges))
})

describe('wheel', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  const tall: ScrollEdges = { atTop: false, atBottom: true, scrollable: true }
  const fits: ScrollEdges = { atTop: true, atBottom: true, scrollable: false }
  const wheelAt = (edges: ScrollEdges, deltaY: number, extra: Partial<WheelInput> = {}): WheelInput => ({
    deltaY,
    modified: false,
    zoomAllowed: true,
    turnAllowed: true,
    edges,
    ...extra,
  })

  it.each<[string, Partial<WheelInput>, number, string]>([
    ['Ctrl-wheel down zooms out', { modified: true }, 40, 'zoom:-25'],
    ['Ctrl-wheel up zooms in', { modified: true }, -40, 'zoom:25'],
    ['tiny delta', {}, 1, 'ignore'],
    ['turns not allowed', { turnAllowed: false }, 200, 'ignore'],
    [
      'down while not at the bottom',
      { edges: { atTop: true, atBottom: false, scrollable: true } },
      100,
      'scroll',
    ],
  ])('%s', (_case, extra, delta, expected) => {
    const decision = createWheelTracker().decide(wheelAt(tall, delta, extra))
    expect(decision.kind === 'zoom' ? `zoom:${decision.by}` : decision.kind).toBe(expected)
  })

  it('a page that fits turns after 120 units of wheel', () => {
    const wheel = createWheelTracker()
    expect(wheel.decide(wheelAt(fits, 60)).kind).toBe('ignore')
    expect(wheel.decide(wheelAt(fits, 60))).toEqual({ kind: 'turn', sign: 1 })
    expect(wheel.decide(wheelAt(fits, -119)).kind).toBe('ignore')
  })

  it('a tall page turns only after dwelling 320 ms at the edge and 240 more units', () => {
    const wheel = createWheelTracker()
    for (let i = 0; i < 5; i++) expect(wheel.decide(wheelAt(tall, 100)).kind).toBe('ignore')
    vi.advanceTimersByTime(319)
    expect(wheel.decide(wheelAt(tall, 100)).kind).toBe('ignore')
    vi.advanceTimersByTime(1)
    expect(wheel.decide(wheelAt(tall, 120)).kind).toBe('ignore')
    expect(wheel.decide(wheelAt(tall, 120))).toEqual({ kind: 'turn', sign: 1 })
  })

  it('the sum fades after 320 ms without wheel, and scrolling away disarms', () => {
    const wheel = createWheelTracker()
    wheel.decide(wheelAt(fits, 100))
    vi.advanceTimersByTime(320)
    expect(wheel.decide(wheelAt(fits, 100)).kind).toBe('ignore')

    wheel.decide(wheelAt(tall, 100))
    vi.advanceTimersByTime(400)
    expect(wheel.decide(wheelAt({ ...tall, atBottom: false }, 100)).kind).toBe('scroll')
    expect(wheel.decide(wheelAt(tall, 300)).kind).toBe('ignore')
  })
})

describe('swipe', () => {
  const fits: ScrollEdges = { atTop: true, atBottom: true, scrollable: false }
  const tallAtBottom: ScrollEdges = { atTop: false, atBottom: true, scrollable: true }

  function swipe(edges: ScrollEdges, path: [number, number][], rightToLeft = false) {
    const track = startSwipe(200, 400, edges)
    const suppressed = path.map(([x, y]) => moveSwipe(track, x, y))
    const [x, y] = path[path.length - 1]!
    return { track, suppressed, turn: endSwipe(track, x, y, rightToLeft) }
  }

  it.each<[string, ScrollEdges, [number, number][], boolean, unknown]>([
    [
      'leftward goes forward',
      fits,
      [
        [180, 402],
        [130, 405],
      ],
      false,
      { sign: 1 },
    ],
    [
      'rightward goes back',
      fits,
      [
        [230, 400],
        [270, 400],
      ],
      false,
      { sign: -1 },
    ],
    [
      'rightward goes forward right to left',
      fits,
      [
        [230, 400],
        [270, 400],
      ],
      true,
      { sign: 1 },
    ],
    [
      'too short',
      fits,
      [
        [180, 400],
        [150, 400],
      ],
      false,
      null,
    ],
    [
      'too slanted',
      fits,
      [
        [170, 440],
        [120, 480],
      ],
      false,
      null,
    ],
    [
      'upward at the bottom of a tall page',
      tallAtBottom,
      [
        [200, 380],
        [200, 350],
        [200, 270],
      ],
      false,
      { sign: 1, target: 'top' },
    ],
    [
      'upward not far enough on a tall page',
      tallAtBottom,
      [
        [200, 380],
        [200, 300],
      ],
      false,
      null,
    ],
    [
      'downward on a tall page not at the top',
      tallAtBottom,
      [
        [200, 420],
        [200, 560],
      ],
      false,
      null,
    ],
    [
      'downward on a page that fits',
      fits,
      [
        [200, 420],
        [200, 460],
      ],
      false,
      { sign: -1, target: 'bottom' },
    ],
  ])('%s', (_case, edges, path, rtl, expected) => {
    expect(swipe(edges, path, rtl).turn).toEqual(expected)
  })

  it('decides its axis after 10 px and locks horizontally beyond 12 px', () => {
    const { track, suppressed } = swipe(fits, [
      [195, 403],
      [188, 402],
      [186, 402],
    ])
    expect(track.axis).toBe('x')
    expect(suppressed).toEqual([false, false, true])
  })

  it('locks vertically only when pulling past the edge', () => {
    expect(
      swipe(tallAtBottom, [
        [200, 380],
        [200, 370],
      ]).suppressed,
    ).toEqual([false, false])
    expect(
      swipe(tallAtBottom, [
        [200, 380],
        [200, 360],
      ]).suppressed,
    ).toEqual([false, true])
  })
})
