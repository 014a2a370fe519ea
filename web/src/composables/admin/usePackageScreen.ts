// The state of the console's package screen: the packages for the search
// (300 ms after the last keystroke) as a console list (see useAdminList), the
// books and groups the form offers, the success text, deletion behind a
// confirmation and the form (usePackageEditor).
//   const screen = usePackageScreen(); onMounted(screen.load); screen.editor.openNew()
import { watchDebounced } from '@vueuse/core'
import { ref } from 'vue'
import { deletePackage, listBooks, listCategories, listPackages } from '@/api/admin'
import type { BookRecord, CategoryRecord, PackageRecord } from '@/api/types'
import { useLoader } from '@/composables/useLoader'
import { useAdminList } from './useAdminList'
import { usePackageEditor } from './usePackageEditor'

export function usePackageScreen() {
  const search = ref('')
  const success = ref('')
  const list = useAdminList(async () => (await listPackages(search.value || null)).packages, {
    initial: [] as PackageRecord[],
    loadFailed: 'admin.failedToLoadPackages',
    remove: { run: (pack: PackageRecord) => deletePackage(pack.id), failed: 'admin.failedToDeletePackage' },
  })
  // The form's book picker and group select simply stay empty when these fail.
  const books = useLoader(async () => (await listBooks()).books, {
    initial: [] as BookRecord[],
    immediate: false,
  })
  const categories = useLoader(listCategories, { initial: [] as CategoryRecord[], immediate: false })
  const editor = usePackageEditor({
    change: list.change,
    reload: list.load,
    notify: (text) => (success.value = text),
  })
  watchDebounced(search, () => list.load(), { debounce: 300 })

  /** The first load: the packages, the books and the groups side by side. */
  function load(): Promise<unknown> {
    return Promise.all([list.load(), books.load(), categories.load()])
  }

  return {
    ...list,
    load,
    search,
    success,
    packages: list.data,
    books: books.data,
    categories: categories.data,
    editor,
  }
}
