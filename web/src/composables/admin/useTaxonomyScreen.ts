// The state of a book-group or tag screen: the list (a console list, see
// useAdminList), the form for a new or edited entry, and deletion behind a
// confirmation. Every failure shows as the screen's one error text, which
// names the operation unless the service says more.
//   const screen = useTaxonomyScreen(TAGS); onMounted(screen.load); screen.openNew(); await screen.save()
import { computed, reactive, ref } from 'vue'
import type { CategoryRecord } from '@/api/types'
import { sortOrderOf, type Taxonomy } from '@/domain/admin/taxonomies'
import { useAdminList } from './useAdminList'

export function useTaxonomyScreen(taxonomy: Taxonomy) {
  const list = useAdminList<CategoryRecord[], CategoryRecord>(taxonomy.list, {
    initial: [],
    loadFailed: taxonomy.texts.failedToLoad,
    remove: { run: (entry) => taxonomy.remove(entry.id), failed: taxonomy.texts.failedToDelete },
  })
  const saving = ref(false)
  const form = reactive({
    open: false,
    editing: null as CategoryRecord | null,
    name: '',
    sortOrder: 0 as number | string,
  })

  function openNew(): void {
    Object.assign(form, { open: true, editing: null, name: '', sortOrder: 0 })
  }

  function openEdit(entry: CategoryRecord): void {
    Object.assign(form, { open: true, editing: entry, name: entry.name, sortOrder: entry.sort_order ?? 0 })
  }

  const canSave = computed(() => !saving.value && form.name.trim() !== '')

  /** Create or update the entry, then close the form and load the list again; a failure leaves it open. */
  async function save(): Promise<void> {
    if (!canSave.value) return
    saving.value = true
    const body = { name: form.name.trim(), sort_order: sortOrderOf(form.sortOrder) }
    const editing = form.editing
    const saved = await list.change(
      () => (editing ? taxonomy.update(editing.id, body) : taxonomy.create(body)),
      taxonomy.texts.failedToSave,
    )
    if (saved) {
      form.open = false
      await list.load()
    }
    saving.value = false
  }

  return {
    entries: list.data,
    loading: list.loading,
    error: list.error,
    load: list.load,
    deletion: list.deletion,
    askDelete: list.askDelete,
    cancelDelete: list.cancelDelete,
    confirmDelete: list.confirmDelete,
    saving,
    form,
    canSave,
    openNew,
    openEdit,
    save,
  }
}
