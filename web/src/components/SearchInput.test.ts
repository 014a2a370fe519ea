import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { testGlobals } from '@/testing/mount'
import SearchInput from './SearchInput.vue'

describe('SearchInput', () => {
  it('emits the text on every keystroke without delay', async () => {
    const wrapper = mount(SearchInput, { props: { placeholder: 'Search books...' }, global: testGlobals() })
    const input = wrapper.get('input')
    for (const text of ['a', 'ab', 'abc']) await input.setValue(text)
    expect(wrapper.emitted('update:modelValue')).toEqual([['a'], ['ab'], ['abc']])
    expect(input.attributes()).toMatchObject({ type: 'search', enterkeyhint: 'search', autocomplete: 'off' })
  })

  it('shows the value it is given', () => {
    const wrapper = mount(SearchInput, { props: { modelValue: 'tooth' }, global: testGlobals() })
    expect((wrapper.get('input').element as HTMLInputElement).value).toBe('tooth')
  })
})
