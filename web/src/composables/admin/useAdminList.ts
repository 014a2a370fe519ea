// The one way a console screen holds its own list: the list loads through
// useLoader (loading, retry, late answers dropped); every change runs through
// `change`, whose failure reads as the service's `detail` text or the catalogue
// message it names; removal waits for a confirmation, then the list loads
// again. Load and change failures share the screen's one error text, which
// the next load or change clears.
//   const people = useAdminList(() => listPeople(q), { initial: [], loadFailed: 'admin.failedToLoadPeople' })
//   onMounted(people.load); await people.change(() => save(), 'admin.failedToSaveTag')
import { computed, shallowReactive, ref } from 'vue'
import { detailText } from '@/api/client'
import { t } from '@/plugins/i18n'
import { useLoader } from '@/composables/useLoader'

export interface AdminListOptions<T, Entry> {
  /** The list before the first answer. */
  initial: T
  /** Catalogue key of a failed load's text. */
  loadFailed: string
  /** Keep the last good list when a load fails (default true). */
  keepOnError?: boolean
  /** Remove one entry, behind the confirmation, and the catalogue key of its failure. */
  remove?: { run: (entry: Entry) => Promise<unknown>; failed: string }
}

export function useAdminList<T, Entry = never>(list: () => Promise<T>, options: AdminListOptions<T, Entry>) {
  const loader = useLoader(list, {
    initial: options.initial,
    errorKey: options.loadFailed,
    keepOnError: options.keepOnError,
    immediate: false,
  })
  const changeError = ref('')
  const error = computed(() => changeError.value || loader.error.value || '')
  const deletion = shallowReactive({ open: false, target: null as Entry | null })

  /** Load the list; resolves false when the answer was not taken (a failure, or a newer load). */
  function load(): Promise<boolean> {
    changeError.value = ''
    return loader.load()
  }

  /** Run one change; on failure its text shows and false is returned. */
  async function change(run: () => Promise<unknown>, failedKey: string): Promise<boolean> {
    changeError.value = ''
    loader.error.value = null
    try {
      await run()
      return true
    } catch (failure) {
      changeError.value = detailText(failure) ?? t(failedKey)
      return false
    }
  }

  function askDelete(entry: Entry): void {
    Object.assign(deletion, { open: true, target: entry })
  }

  function cancelDelete(): void {
    deletion.target = null
  }

  /** The confirmation's answer: remove the target and load the list again; the target is forgotten either way. */
  async function confirmDelete(): Promise<void> {
    const target = deletion.target
    deletion.target = null
    if (target === null || !options.remove) return
    const { run, failed } = options.remove
    if (await change(() => run(target), failed)) await load()
  }

  return {
    data: loader.data,
    loading: loader.loading,
    error,
    load,
    retry: load,
    change,
    deletion,
    askDelete,
    cancelDelete,
    confirmDelete,
  }
}
