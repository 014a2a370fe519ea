// The package form: its values, opening it new or for a package, and saving
// (create or update, then the chosen cover) as a change of the package list
// (see useAdminList). A package created by a save whose cover then failed is
// kept as the package being edited, so pressing Save again updates it instead
// of creating a second one. Covers are compressed as book covers are, and a
// save waits for the one still being compressed.
//   const editor = usePackageEditor({ change, reload, notify }); editor.openNew(); await editor.save()
import { computed, reactive, ref, shallowRef } from 'vue'
import { createPackage, updatePackage, uploadPackageCover } from '@/api/admin'
import type { Id, PackageRecord, PackageRequestBody } from '@/api/types'
import { t } from '@/plugins/i18n'
import { useCoverPick } from '@/composables/admin/useCoverPick'

function defaults() {
  return {
    title: '',
    description: '',
    price: 0 as number | string,
    published: false,
    featured: false,
    category_id: '' as Id,
    book_ids: [] as Id[],
  }
}

export interface PackageEditorLinks {
  /** Run the save as a change of the package list, whose error text shows its failure. */
  change(run: () => Promise<unknown>, failedKey: string): Promise<boolean>
  /** Load the package list again. */
  reload(): Promise<unknown>
  /** Show a success text (it stays until the next save replaces it). */
  notify(text: string): void
}

export function usePackageEditor(links: PackageEditorLinks) {
  const open = ref(false)
  const editing = shallowRef<PackageRecord | null>(null)
  const saving = ref(false)
  const coverPick = useCoverPick()
  const cover = coverPick.chosen
  const form = reactive(defaults())

  function openNew(): void {
    editing.value = null
    Object.assign(form, defaults())
    coverPick.clear()
    open.value = true
  }

  function openEdit(pack: PackageRecord): void {
    editing.value = pack
    Object.assign(form, {
      title: pack.title ?? '',
      description: pack.description ?? '',
      price: pack.price ?? 0,
      published: Boolean(pack.published),
      featured: Boolean(pack.featured),
      category_id: pack.category_id ?? pack.category?.id ?? '',
      book_ids: (pack.books ?? []).map((book) => book.id),
    })
    coverPick.clear()
    open.value = true
  }

  /** Close and reset; refused while a save runs unless forced. */
  function close(force = false): void {
    if (saving.value && !force) return
    open.value = false
    editing.value = null
    Object.assign(form, defaults())
    coverPick.clear()
  }

  function chooseCover(file: File | null): Promise<void> {
    return coverPick.pick(file)
  }

  const canSave = computed(() => !saving.value && form.title.trim() !== '')

  function body(): PackageRequestBody {
    const price = Number(form.price)
    return {
      title: form.title.trim(),
      description: form.description.trim() || null,
      price: Number.isFinite(price) ? price : 0,
      published: form.published,
      featured: form.featured,
      category_id: form.category_id === '' ? null : form.category_id,
      book_ids: [...form.book_ids],
    }
  }

  /** Create or update the package, then send the chosen cover, close and reload; a failure leaves the form open. */
  async function save(): Promise<void> {
    if (!canSave.value) return
    saving.value = true
    const saved = await links.change(async () => {
      await coverPick.settled()
      const target = editing.value
      const record = target ? await updatePackage(target.id, body()) : await createPackage(body())
      links.notify(t(target ? 'admin.packageUpdated' : 'admin.packageCreated'))
      const id = record?.id ?? null
      if (id !== null && !target) editing.value = { ...record, id }
      if (cover.value && id !== null) await uploadPackageCover(id, cover.value)
      close(true)
    }, 'admin.failedToSavePackage')
    if (saved) await links.reload()
    saving.value = false
  }

  return { open, editing, saving, cover, form, canSave, openNew, openEdit, close, save, chooseCover }
}
