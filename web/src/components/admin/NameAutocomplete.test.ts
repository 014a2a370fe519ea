import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import type { NamedRef } from '@/api/types'
import { testGlobals } from '@/testing/mount'
import NameAutocomplete from './NameAutocomplete.vue'

const people: NamedRef[] = [
  { id: 1, name: 'Sara Ahmadi' },
  { id: 2, name: 'Sara Karimi' },
  { id: 3, name: 'Sarah Lee' },
]

function mountInput(excluded: (entry: NamedRef) => boolean = () => false, attachTo?: HTMLElement) {
  const search = vi.fn(async (query: string) =>
    people.filter((person) => person.name.toLowerCase().includes(query.toLowerCase())),
  )
  const wrapper = mount(NameAutocomplete, {
    props: { search, excluded, noMatchHint: 'No match' },
    global: testGlobals(),
    attachTo,
  })
  return { wrapper, search, input: wrapper.get('input') }
}

async function type(input: ReturnType<typeof mountInput>['input'], text: string) {
  await input.setValue(text)
  await vi.advanceTimersByTimeAsync(200)
  await flushPromises()
}

const highlighted = (wrapper: ReturnType<typeof mountInput>['wrapper']) =>
  wrapper.find('[role="option"][aria-selected="true"]').text()

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('NameAutocomplete', () => {
  it('searches once 200 ms after the last keystroke, for at most 12, without the excluded', async () => {
    const { wrapper, search, input } = mountInput((entry) => entry.id === 2)
    await input.setValue('sa')
    await vi.advanceTimersByTimeAsync(150)
    await input.setValue('sar')
    await vi.advanceTimersByTimeAsync(199)
    expect(search).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    await flushPromises()
    expect(search).toHaveBeenCalledExactlyOnceWith('sar', 12)
    expect(wrapper.findAll('[role="option"]').map((option) => option.text())).toEqual([
      'Sara Ahmadi',
      'Sarah Lee',
    ])
    expect(highlighted(wrapper)).toBe('Sara Ahmadi')
  })

  it('drops the answer for older text that arrives after the newer one', async () => {
    const late: Array<(found: NamedRef[]) => void> = []
    const search = vi.fn((query: string) =>
      query === 'sa'
        ? new Promise<NamedRef[]>((resolve) => late.push(resolve))
        : Promise.resolve([people[2]]),
    )
    const wrapper = mount(NameAutocomplete, { props: { search }, global: testGlobals() })
    const input = wrapper.get('input')
    await type(input, 'sa')
    await type(input, 'sarah')
    late[0](people)
    await flushPromises()
    expect(wrapper.findAll('[role="option"]').map((option) => option.text())).toEqual(['Sarah Lee'])
  })

  it('moves the highlight with the arrows, wrapping at both ends, and Enter selects it', async () => {
    const { wrapper, input } = mountInput()
    await type(input, 'sar')
    await input.trigger('keydown', { key: 'ArrowUp' })
    expect(highlighted(wrapper)).toBe('Sarah Lee')
    await input.trigger('keydown', { key: 'ArrowDown' })
    expect(highlighted(wrapper)).toBe('Sara Ahmadi')
    await input.trigger('keydown', { key: 'ArrowDown' })
    await input.trigger('keydown', { key: 'Enter' })
    expect(wrapper.emitted('select')).toEqual([[people[1]]])
    expect(wrapper.emitted('update:modelValue')?.at(-1)).toEqual([''])
    expect(wrapper.findAll('[role="option"]')).toHaveLength(0)
  })

  it('Enter without a highlight picks a suggestion of the same name rather than adding it', async () => {
    const { wrapper, input } = mountInput()
    await type(input, '  SARAH lee ')
    await input.trigger('keydown', { key: 'Escape' })
    await input.trigger('keydown', { key: 'Enter' })
    expect(wrapper.emitted('select')).toEqual([[people[2]]])
    expect(wrapper.emitted('add')).toBeUndefined()
  })

  it.each([
    ['Enter', (input: ReturnType<typeof mountInput>['input']) => input.trigger('keydown', { key: 'Enter' })],
    [
      'Add',
      (_input: ReturnType<typeof mountInput>['input'], wrapper: ReturnType<typeof mountInput>['wrapper']) =>
        wrapper.get('button').trigger('click'),
    ],
  ])('%s adds the typed name over a first suggestion that was highlighted by itself', async (_key, press) => {
    const { wrapper, input } = mountInput()
    await type(input, 'Sara')
    expect(highlighted(wrapper)).toBe('Sara Ahmadi')
    await press(input, wrapper)
    expect(wrapper.emitted('select')).toBeUndefined()
    expect(wrapper.emitted('add')).toEqual([['Sara']])
  })

  it('Escape closes the suggestions and nothing around them hears it', async () => {
    const around = vi.fn()
    window.addEventListener('keydown', around)
    try {
      const { wrapper, input } = mountInput(undefined, document.body)
      await type(input, 'sar')
      const list = wrapper.get('[role="listbox"]').element as HTMLElement
      expect(list.style.display).toBe('')
      input.element.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
      await flushPromises()
      expect(list.style.display).toBe('none')
      expect(around).not.toHaveBeenCalled()
      wrapper.unmount()
    } finally {
      window.removeEventListener('keydown', around)
    }
  })

  it('adds typed text that matches nothing, shows the no-match hint, and ignores blanks', async () => {
    const { wrapper, search, input } = mountInput()
    await type(input, '   ')
    expect(search).not.toHaveBeenCalled()
    await input.trigger('keydown', { key: 'Enter' })
    expect(wrapper.emitted('add')).toBeUndefined()
    await type(input, ' Nima ')
    expect(wrapper.text()).toContain('No match')
    await wrapper.get('button').trigger('click')
    expect(wrapper.emitted('add')).toEqual([['Nima']])
    expect((input.element as HTMLInputElement).value).toBe('')
  })
})
