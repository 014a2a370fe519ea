// A screen's loading, error and retry state around one loader, so screens do
// not repeat try/finally blocks. Only the newest load may change the state: an
// answer that arrives after a later load started is dropped.
//   const books = useLoader(() => booksApi.listBooks({ q: query.value }), { initial: [] })
//   watchDebounced(query, () => books.load(), { debounce: 300 })
//   <p v-if="books.error.value">{{ books.error.value }} <button @click="books.retry()">…</button></p>
import { onMounted, ref, shallowRef, type Ref, type ShallowRef } from 'vue'
import { errorMessage } from '@/api/client'
import { t } from '@/plugins/i18n'

export interface LoaderOptions<T> {
  /** The value before the first answer (and after a failure, unless `keepOnError`). */
  initial?: T
  /** Catalogue key of the message shown when the service gives no `detail` text. */
  errorKey?: string
  /** The message shown when the service gives no `detail` text, worked out from the failure (instead of `errorKey`). */
  fallbackText?: (failure: unknown) => string
  /** Load once when the calling component mounts (default true). */
  immediate?: boolean
  /** Keep the last good value when a later load fails (default true). */
  keepOnError?: boolean
}

export interface Loader<T> {
  data: ShallowRef<T>
  loading: Ref<boolean>
  /** Display text of the last failure, or null. */
  error: Ref<string | null>
  /** Run the loader; resolves true when this load's answer was taken. */
  load(): Promise<boolean>
  /** The same as `load`, named for the retry button. */
  retry(): Promise<boolean>
}

export function useLoader<T>(loader: () => Promise<T>, options: LoaderOptions<T> = {}): Loader<T> {
  const { errorKey = 'common.error', immediate = true, keepOnError = true } = options
  const initial = options.initial as T
  const data = shallowRef<T>(initial)
  const loading = ref(false)
  const error = ref<string | null>(null)
  let generation = 0

  async function load(): Promise<boolean> {
    const mine = ++generation
    loading.value = true
    error.value = null
    try {
      const answer = await loader()
      if (mine !== generation) return false
      data.value = answer
      return true
    } catch (failure) {
      if (mine !== generation) return false
      error.value = errorMessage(failure, options.fallbackText?.(failure) ?? t(errorKey))
      if (!keepOnError) data.value = initial
      return false
    } finally {
      if (mine === generation) loading.value = false
    }
  }

  if (immediate) onMounted(load)
  return { data, loading, error, load, retry: load }
}
