import { describe, expect, it } from 'vitest'
import { keyBelongsToTarget } from './useReaderInput'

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
    ['a button keeps Space to press itself', '<button data-target>Pen</button>', ' ', true],
    [
      'an icon inside a button counts as the button',
      '<button><span data-target>i</span></button>',
      ' ',
      true,
    ],
    ['a tab keeps Space', '<div role="tab" tabindex="0" data-target>Pages</div>', ' ', true],
    ['arrows on a button still turn pages', '<button data-target>Pen</button>', 'ArrowDown', false],
    ['Space on the page scroller turns the page', '<div tabindex="0" data-target></div>', ' ', false],
  ])('%s', (_, markup, key, expected) => {
    expect(keyOn(markup, key)).toBe(expected)
  })
})
