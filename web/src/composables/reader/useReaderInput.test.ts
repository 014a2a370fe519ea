import { afterEach, describe, expect, it, vi } from 'vitest'
import { computed, effectScope } from 'vue'
import { createReaderState } from './readerState'
import type { PagePipeline } from './usePagePipeline'
import { keyBelongsToTarget, useReaderInput } from './useReaderInput'
import type { ReaderZoom } from './useReaderZoom'

function keyOn(markup: string, key: string): boolean {
  document.body.innerHTML = markup
  const target = document.querySelector('[data-target]') as HTMLElement
  const event = new KeyboardEvent('keydown', { key, bubbles: true })
  let owned = false
  document.addEventListener('keydown', (seen) => (owned = keyBelongsToTarget(seen)), { once: true })
  target.dispatchEvent(event)
  return owned
}

describe('keyBelongsToTarget', () => {
  it.each([
    ['a text field keeps every key', '<input data-target>', 'ArrowRight', true],
    ['a text area keeps Space', '<textarea data-target></textarea>', ' ', true],
    ['a tool in the tools panel keeps Space to press itself', '<button data-target>Pen</button>', ' ', true],
    ['a tab keeps Space', '<div role="tab" tabindex="0" data-target>Pages</div>', ' ', true],
    [
      'a button of a reader bar gives Space to the page',
      '<header data-reader-bar><button data-target>Prev</button></header>',
      ' ',
      false,
    ],
    [
      'an icon inside a toolbar button counts as the button',
      '<div role="toolbar"><button><span data-target>i</span></button></div>',
      ' ',
      false,
    ],
    ['arrows on a button still turn pages', '<button data-target>Pen</button>', 'ArrowDown', false],
    ['Space on the page scroller turns the page', '<div tabindex="0" data-target></div>', ' ', false],
  ])('%s', (_, markup, key, expected) => {
    expect(keyOn(markup, key)).toBe(expected)
  })
})

describe('reader keys', () => {
  function setUp(rightToLeft: boolean) {
    const state = createReaderState('5')
    state.opened.value = true
    const pipeline = {
      readable: computed(() => 10),
      nextPage: vi.fn(),
      previousPage: vi.fn(),
      goToPage: vi.fn(),
    } as unknown as PagePipeline
    const actions = {
      rightToLeft: () => rightToLeft,
      toggleFullscreen: vi.fn(),
      toggleBookmark: vi.fn(),
      openSearch: vi.fn(),
      escape: vi.fn(),
      undo: vi.fn(),
      redo: vi.fn(),
      now: () => 0,
    }
    const scope = effectScope()
    scope.run(() => useReaderInput(state, pipeline, {} as ReaderZoom, actions))
    return { state, pipeline, actions, scope }
  }

  /** Press and release `key` on `target`; answers whether each half lost its default. */
  function press(target: EventTarget, key: string) {
    const down = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })
    const up = new KeyboardEvent('keyup', { key, bubbles: true, cancelable: true })
    target.dispatchEvent(down)
    target.dispatchEvent(up)
    return { down: down.defaultPrevented, up: up.defaultPrevented }
  }

  let scope: ReturnType<typeof effectScope> | undefined
  afterEach(() => {
    scope?.stop()
    document.body.innerHTML = ''
  })

  it.each([
    ['Persian (right to left)', true, 'ArrowLeft', 'nextPage'],
    ['Persian (right to left)', true, 'ArrowRight', 'previousPage'],
    ['English (left to right)', false, 'ArrowLeft', 'previousPage'],
    ['English (left to right)', false, 'ArrowRight', 'nextPage'],
  ] as const)('in %s %s turns to the %s', (_language, rtl, key, turn) => {
    const reader = setUp(rtl)
    scope = reader.scope
    expect(press(window, key).down).toBe(true)
    expect(reader.pipeline[turn]).toHaveBeenCalledTimes(1)
    const other = turn === 'nextPage' ? 'previousPage' : 'nextPage'
    expect(reader.pipeline[other]).not.toHaveBeenCalled()
  })

  it('Space on the focused bookmark star turns the page and keeps the star from pressing itself', () => {
    const reader = setUp(false)
    scope = reader.scope
    document.body.innerHTML =
      '<header data-reader-bar><div role="toolbar"><button data-testid="reader-bookmark-toggle">★</button></div></header>'
    const star = document.querySelector('button')!
    star.focus()
    expect(press(star, ' ')).toEqual({ down: true, up: true })
    expect(reader.pipeline.nextPage).toHaveBeenCalledTimes(1)
    expect(reader.actions.toggleBookmark).not.toHaveBeenCalled()
  })

  it('Space on a tool of the tools panel presses the tool and turns nothing', () => {
    const reader = setUp(false)
    scope = reader.scope
    document.body.innerHTML = '<div role="dialog"><button>Pen</button></div>'
    const tool = document.querySelector('button')!
    expect(press(tool, ' ')).toEqual({ down: false, up: false })
    expect(reader.pipeline.nextPage).not.toHaveBeenCalled()
  })

  type Keys = Partial<Pick<KeyboardEvent, 'code' | 'ctrlKey' | 'metaKey' | 'shiftKey'>> & { key: string }
  /** Press a key combination on `target`; answers whether the browser's default was stopped. */
  function pressKeys(target: EventTarget, keys: Keys): boolean {
    const down = new KeyboardEvent('keydown', { ...keys, bubbles: true, cancelable: true })
    target.dispatchEvent(down)
    return down.defaultPrevented
  }

  it.each<[string, Keys, 'undo' | 'redo']>([
    ['Ctrl+Z', { key: 'z', ctrlKey: true }, 'undo'],
    ['⌘Z', { key: 'z', metaKey: true }, 'undo'],
    ['Ctrl+Shift+Z', { key: 'Z', ctrlKey: true, shiftKey: true }, 'redo'],
    ['⌘⇧Z', { key: 'Z', metaKey: true, shiftKey: true }, 'redo'],
    ['Ctrl+Y', { key: 'y', ctrlKey: true }, 'redo'],
    ['Ctrl+Z on a Persian keyboard', { key: 'ظ', code: 'KeyZ', ctrlKey: true }, 'undo'],
  ])('in annotate mode %s calls %s', (_name, keys, action) => {
    const reader = setUp(false)
    scope = reader.scope
    reader.state.annotateMode.value = true
    expect(pressKeys(window, keys)).toBe(true)
    expect(reader.actions[action]).toHaveBeenCalledTimes(1)
    expect(reader.actions[action === 'undo' ? 'redo' : 'undo']).not.toHaveBeenCalled()
  })

  it('leaves Ctrl+Z to the browser outside annotate mode and in a text field such as the note editor', () => {
    const reader = setUp(false)
    scope = reader.scope
    expect(pressKeys(window, { key: 'z', ctrlKey: true })).toBe(false)
    reader.state.annotateMode.value = true
    document.body.innerHTML = '<textarea></textarea>'
    expect(pressKeys(document.querySelector('textarea')!, { key: 'z', ctrlKey: true })).toBe(false)
    expect(reader.actions.undo).not.toHaveBeenCalled()
  })

  it.each<[string, Keys, 'openSearch' | 'toggleFullscreen']>([
    ['Ctrl+F', { key: 'f', ctrlKey: true }, 'openSearch'],
    ['⌘F', { key: 'f', metaKey: true }, 'openSearch'],
    ['Ctrl+F on a Persian keyboard', { key: 'ب', code: 'KeyF', ctrlKey: true }, 'openSearch'],
    ['F alone', { key: 'f' }, 'toggleFullscreen'],
  ])('%s calls %s and nothing else', (_name, keys, action) => {
    const reader = setUp(false)
    scope = reader.scope
    expect(pressKeys(window, keys)).toBe(action === 'openSearch')
    expect(reader.actions[action]).toHaveBeenCalledTimes(1)
    expect(reader.actions[action === 'openSearch' ? 'toggleFullscreen' : 'openSearch']).not.toHaveBeenCalled()
  })
})
