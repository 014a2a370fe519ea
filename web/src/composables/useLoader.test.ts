import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { defineComponent, h } from 'vue'
import { setI18nLocale } from '@/plugins/i18n'
import { useLoader, type Loader, type LoaderOptions } from './useLoader'

/** A promise the test settles by hand. */
function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}

/** Runs `useLoader` inside a mounted component, as a screen would. */
function withLoader<T>(loader: () => Promise<T>, options?: LoaderOptions<T>) {
  let state!: Loader<T>
  const wrapper = mount(
    defineComponent({
      setup() {
        state = useLoader(loader, options)
        return () => h('div')
      },
    }),
  )
  return { state, wrapper }
}

const failure = (detail: unknown) => ({ response: { status: 400, data: { detail } } })

beforeEach(() => setI18nLocale('en'))
afterEach(() => setI18nLocale('en'))

describe('useLoader', () => {
  it('loads on mount, shows loading meanwhile, and keeps the answer', async () => {
    const answer = deferred<string[]>()
    const { state } = withLoader(() => answer.promise, { initial: [] })
    expect(state.loading.value).toBe(true)
    expect(state.data.value).toEqual([])
    answer.resolve(['a'])
    await answer.promise
    await Promise.resolve()
    expect(state.loading.value).toBe(false)
    expect(state.data.value).toEqual(['a'])
    expect(state.error.value).toBeNull()
  })

  it.each([
    ['the service detail text', failure('Book not found'), 'Book not found'],
    ['the screen fallback without one', new Error('Network Error'), 'Error'],
  ])('shows %s on failure, keeps the last good value, and retries', async (_name, error, message) => {
    let calls = 0
    const { state } = withLoader(
      async () => {
        calls += 1
        if (calls === 2) throw error
        return calls
      },
      { initial: 0, immediate: false },
    )
    await state.load()
    await expect(state.retry()).resolves.toBe(false)
    expect(state.error.value).toBe(message)
    expect(state.data.value).toBe(1)
    await expect(state.retry()).resolves.toBe(true)
    expect(state.error.value).toBeNull()
    expect(state.data.value).toBe(3)
  })

  it('drops an answer that arrives after a newer load started', async () => {
    const slow = deferred<string>()
    const fast = deferred<string>()
    const pending = [slow, fast]
    const { state } = withLoader(() => pending.shift()!.promise, { initial: '', immediate: false })
    const first = state.load()
    const second = state.load()
    fast.resolve('new query')
    await second
    slow.resolve('old query')
    await expect(first).resolves.toBe(false)
    expect(state.data.value).toBe('new query')
    expect(state.loading.value).toBe(false)
  })

  it('resets to the initial value on failure when asked not to keep it', async () => {
    let fail = false
    const { state } = withLoader(
      async () => {
        if (fail) throw failure('Gone')
        return 'list'
      },
      { initial: 'empty', immediate: false, keepOnError: false },
    )
    await state.load()
    fail = true
    await state.load()
    expect(state.data.value).toBe('empty')
    expect(state.error.value).toBe('Gone')
  })
})
