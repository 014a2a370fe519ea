// The state of a book-group or tag screen: the list, its load, the form for a
// new or edited entry, and deletion behind a confirmation. Every failure shows
// as one error text that names the operation unless the service says more.
//   const screen = useTaxonomyScreen(TAGS); screen.openNew(); await screen.save()
import { computed, reactive, ref, shallowRef } from 'vue'
import { errorMessage } from '@/api/client'
import type { CategoryRecord } from '@/api/types'
import { t } from '@/plugins/i18n'
import { sortOrderOf, type Taxonomy } from '@/domain/admin/taxonomies'

export function useTaxonomyScreen(taxonomy: Taxonomy) {
  const entries = shallowRef<CategoryRecord[]>([])
  const loading = ref(true)
  const error = ref('')
  const saving = ref(false)
  const form = reactive({
    open: false,
    editing: null as CategoryRecord | null,
    name: '',
    sortOrder: 0 as number | string,
  })
  const deletion = reactive({ open: false, target: null as CategoryRecord | null })

  const fail = (failure: unknown, key: string) => (error.value = errorMessage(failure, t(key)))

  async function load(): Promise<void> {
    loading.value = true
    error.value = ''
    try {
      entries.value = (await taxonomy.list()) ?? []
    } catch (failure) {
      fail(failure, taxonomy.texts.failedToLoad)
    } finally {
      loading.value = false
    }
  }

  function openNew(): void {
    Object.assign(form, { open: true, editing: null, name: '', sortOrder: 0 })
  }

  function openEdit(entry: CategoryRecord): void {
    Object.assign(form, { open: true, editing: entry, name: entry.name, sortOrder: entry.sort_order ?? 0 })
  }

  const canSave = computed(() => !saving.value && form.name.trim() !== '')

  async function save(): Promise<void> {
    if (!canSave.value) return
    saving.value = true
    error.value = ''
    const body = { name: form.name.trim(), sort_order: sortOrderOf(form.sortOrder) }
    try {
      if (form.editing) await taxonomy.update(form.editing.id, body)
      else await taxonomy.create(body)
      form.open = false
      await load()
    } catch (failure) {
      fail(failure, taxonomy.texts.failedToSave)
    } finally {
      saving.value = false
    }
  }

  function askDelete(entry: CategoryRecord): void {
    Object.assign(deletion, { open: true, target: entry })
  }

  async function confirmDelete(): Promise<void> {
    const target = deletion.target
    deletion.target = null
    if (!target) return
    try {
      await taxonomy.remove(target.id)
      await load()
    } catch (failure) {
      fail(failure, taxonomy.texts.failedToDelete)
    }
  }

  function cancelDelete(): void {
    deletion.target = null
  }

  return {
    cancelDelete,
    entries,
    loading,
    error,
    saving,
    form,
    deletion,
    canSave,
    load,
    openNew,
    openEdit,
    save,
    askDelete,
    confirmDelete,
  }
}
