import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { testGlobals } from '@/testing/mount'
import PasswordInput from './PasswordInput.vue'

describe('PasswordInput', () => {
  it('starts hidden, toggles with a button outside the Tab order, and reports every keystroke', async () => {
    const wrapper = mount(PasswordInput, {
      props: { modelValue: '', minlength: 8, autocomplete: 'new-password' },
      global: testGlobals(),
    })
    const input = wrapper.get('input')
    const button = wrapper.get('button')
    expect(input.attributes()).toMatchObject({
      type: 'password',
      minlength: '8',
      autocomplete: 'new-password',
    })
    expect(button.attributes('tabindex')).toBe('-1')
    expect(button.attributes('aria-label')).toBe('Show password')

    await button.trigger('click')
    expect(input.attributes('type')).toBe('text')
    expect(button.attributes('aria-label')).toBe('Hide password')
    await button.trigger('click')
    expect(input.attributes('type')).toBe('password')

    await input.setValue('s3cret')
    expect(wrapper.emitted('update:modelValue')).toEqual([['s3cret']])
  })

  it('asks for the current password by default', () => {
    const input = mount(PasswordInput, { global: testGlobals() }).get('input')
    expect(input.attributes('autocomplete')).toBe('current-password')
    expect(input.attributes('minlength')).toBeUndefined()
  })
})
