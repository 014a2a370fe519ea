import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installRipple, RIPPLE_MARKER, RIPPLE_POSITIONED, rippleDiameter, rippleHostFor } from './ripple'

function element(html: string): HTMLElement {
  document.body.innerHTML = html
  return document.querySelector('[data-target]') as HTMLElement
}

function setReducedMotion(reduce: boolean): void {
  vi.spyOn(window, 'matchMedia').mockImplementation(
    (query: string) => ({ matches: reduce && query.includes('reduce'), media: query }) as MediaQueryList,
  )
}

function pointerDown(target: Element, init: PointerEventInit): void {
  target.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, clientX: 130, clientY: 70, ...init }))
}

describe('ripple eligibility', () => {
  it.each([
    ['a button', '<button data-target>Go</button>', 'button'],
    ['the text inside a button', '<button>Go <b data-target>now</b></button>', 'button'],
    ['a disabled button', '<button disabled data-target>Go</button>', null],
    ['a button marked data-no-ripple', '<button data-no-ripple data-target>Go</button>', null],
    ['a button inside data-no-ripple', '<div data-no-ripple><button data-target>Go</button></div>', null],
    ['a primary-styled link', '<a href="/x" class="btn-primary" data-target>Go</a>', 'a'],
    ['a ghost-styled link', '<a href="/x" class="btn-ghost" data-target>Go</a>', 'a'],
    ['a plain link', '<a href="/x" data-target>Go</a>', null],
    ['an element with the ripple class', '<div class="ripple" data-target>Card</div>', 'div'],
    ['an element with data-ripple', '<li data-ripple data-target>Row</li>', 'li'],
    [
      'a ripple element that is aria-disabled',
      '<div data-ripple aria-disabled="true" data-target></div>',
      null,
    ],
    ['a ripple element with a disabled attribute', '<div class="ripple" disabled data-target></div>', null],
    ['plain text', '<p data-target>Nothing</p>', null],
  ])('%s', (_case, html, expected) => {
    const host = rippleHostFor(element(html))
    expect(host?.tagName.toLowerCase() ?? null).toBe(expected)
  })
})

describe('ripple drawing', () => {
  beforeEach(() => {
    document.documentElement.removeAttribute(RIPPLE_MARKER)
    installRipple()
    vi.useFakeTimers()
  })

  afterEach(() => {
    vi.useRealTimers()
    vi.restoreAllMocks()
    document.body.innerHTML = ''
  })

  function sizedButton(): HTMLButtonElement {
    const button = element('<button data-target>Buy</button>') as HTMLButtonElement
    button.getBoundingClientRect = () => ({ left: 100, top: 50, width: 100, height: 50 }) as DOMRect
    return button
  }

  it('draws a circle of twice the diagonal centred at the pointer and removes it within 700 ms', () => {
    setReducedMotion(false)
    const button = sizedButton()
    pointerDown(button, { button: 0, buttons: 1, pointerType: 'mouse' })
    const ink = button.querySelector('.ripple-ink') as HTMLElement
    expect(ink).not.toBeNull()
    expect(ink.getAttribute('aria-hidden')).toBe('true')
    const size = parseFloat(ink.style.width)
    expect(size).toBeCloseTo(223.6, 1)
    expect(parseFloat(ink.style.height)).toBe(size)
    // Pointer at (30, 20) inside the button: the centre of the circle.
    expect(parseFloat(ink.style.left) + size / 2).toBeCloseTo(30, 5)
    expect(parseFloat(ink.style.top) + size / 2).toBeCloseTo(20, 5)
    expect(button.classList.contains('ripple-host')).toBe(true)
    vi.advanceTimersByTime(700)
    expect(button.querySelector('.ripple-ink')).toBeNull()
  })

  it('makes a statically positioned host relative and marks it', () => {
    setReducedMotion(false)
    const button = sizedButton()
    pointerDown(button, { button: 0, buttons: 1, pointerType: 'touch' })
    expect(button.style.position).toBe('relative')
    expect(button.getAttribute(RIPPLE_POSITIONED)).toBe('1')
  })

  it.each([
    ['the secondary mouse button', { button: 2, buttons: 2, pointerType: 'mouse' }, false],
    ['a mouse with two buttons held', { button: 0, buttons: 3, pointerType: 'mouse' }, false],
    ['a request for reduced motion', { button: 0, buttons: 1, pointerType: 'mouse' }, true],
  ])('draws nothing for %s', (_case, init, reduce) => {
    setReducedMotion(reduce)
    const button = sizedButton()
    pointerDown(button, init)
    expect(button.querySelector('.ripple-ink')).toBeNull()
  })

  it('draws nothing on a host smaller than 2 pixels', () => {
    setReducedMotion(false)
    const button = element('<button data-target></button>')
    button.getBoundingClientRect = () => ({ left: 0, top: 0, width: 1, height: 40 }) as DOMRect
    pointerDown(button, { button: 0, buttons: 1, pointerType: 'mouse' })
    expect(button.querySelector('.ripple-ink')).toBeNull()
  })

  it('installs one listener per document', () => {
    setReducedMotion(false)
    installRipple()
    const button = sizedButton()
    pointerDown(button, { button: 0, buttons: 1, pointerType: 'mouse' })
    expect(button.querySelectorAll('.ripple-ink')).toHaveLength(1)
    expect(document.documentElement.getAttribute(RIPPLE_MARKER)).toBe('1')
  })
})

describe('rippleDiameter', () => {
  it.each([
    [100, 50, 223.6],
    [2, 2, 8],
    [3, 4, 10],
  ])('%s × %s gives %s', (width, height, diameter) => {
    expect(rippleDiameter(width, height)).toBeCloseTo(diameter, 1)
  })
})
