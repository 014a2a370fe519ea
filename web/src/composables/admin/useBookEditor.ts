// The book form's state and its operations: opening for a new or an existing
// book, choosing the PDF and cover, tags and credited names, and the save
// sequence (book, then PDF, then cover) that stops at the first failure and
// leaves the form open with its values. A cover still being compressed when
// Save is pressed is waited for, so it is never dropped.
//   const editor = useBookEditor({ reload, notify }); editor.openNew(); await editor.save()
import { computed, inject, provide, reactive, ref, shallowRef, type InjectionKey } from 'vue'
import { createTag, listTags } from '@/api/admin'
import type { BookRecord, NamedRef } from '@/api/types'
import { t } from '@/plugins/i18n'
import { useAdminBooksStore } from '@/stores/adminBooks'
import { useAdminUploadsStore } from '@/stores/adminUploads'
import { CONTRIBUTOR_ROLES, type ContributorRole } from '@/domain/books/credits'
import {
  addCreditName,
  bookFormFrom,
  buildBookBody,
  emptyBookForm,
  normalisedName,
  oversizedPdf,
} from '@/domain/admin/bookForm'
import { useCoverPick } from '@/composables/admin/useCoverPick'

export interface BookEditorLinks {
  /** Load the book list again with the current search. */
  reload: () => Promise<void>
  /** Show a success text. */
  notify: (text: string) => void
}

function emptyRoleInputs(): Record<ContributorRole, string> {
  return Object.fromEntries(CONTRIBUTOR_ROLES.map((role) => [role, ''])) as Record<ContributorRole, string>
}

/** The text of a PDF too large to send, reported under the picker and in the error banner; null when it may go. */
export function rejectOversizedPdf(file: File): string | null {
  const books = useAdminBooksStore()
  const size = oversizedPdf(file)
  books.error = size ? t('admin.pdfTooLarge', { size }) : null
  return books.error
}

export function useBookEditor(links: BookEditorLinks) {
  const books = useAdminBooksStore()
  const uploads = useAdminUploadsStore()
  const open = ref(false)
  const editing = shallowRef<BookRecord | null>(null)
  const form = reactive(emptyBookForm())
  const tagInput = ref('')
  const roleInputs = reactive(emptyRoleInputs())
  const chosenPdf = shallowRef<File | null>(null)
  const pdfError = ref('')
  const cover = useCoverPick((file) => (form.cover_url = file.name))
  const chosenCover = cover.chosen
  const saving = ref(false)

  const uploading = computed(() => uploads.uploadPhase !== 'idle')
  const busy = computed(() => saving.value || uploading.value)

  function fill(book: BookRecord | null): void {
    editing.value = book
    Object.assign(form, book ? bookFormFrom(book) : emptyBookForm())
    tagInput.value = ''
    Object.assign(roleInputs, emptyRoleInputs())
    chosenPdf.value = null
    pdfError.value = ''
    cover.clear()
  }

  function openNew(): void {
    fill(null)
    open.value = true
  }

  function openEdit(book: BookRecord): void {
    fill(book)
    open.value = true
  }

  /** Close unless a save or an upload runs; `force` always closes. */
  function close(force = false): void {
    if (busy.value && !force) return
    open.value = false
    fill(null)
  }

  /** Take a picked PDF; returns false (and clears the choice) when it is too large. */
  function choosePdf(file: File | null): boolean {
    if (!file) return false
    const rejected = rejectOversizedPdf(file)
    pdfError.value = rejected ?? ''
    if (rejected) {
      chosenPdf.value = null
      form.pdf_path = editing.value?.pdf_path ?? ''
      return false
    }
    chosenPdf.value = file
    form.pdf_path = file.name
    return true
  }

  /** Take a picked cover once it is compressed; only the latest pick counts. */
  function chooseCover(file: File | null): Promise<void> {
    return cover.pick(file)
  }

  function addName(role: ContributorRole, name: string): void {
    addCreditName((form.credits[role] ??= []), name)
    roleInputs[role] = ''
  }

  function removeName(role: ContributorRole, index: number): void {
    form.credits[role].splice(index, 1)
  }

  function hasTag(tag: Partial<NamedRef>): boolean {
    const name = normalisedName(tag.name)
    return form.tags.some(
      (held) =>
        (tag.id !== undefined && String(held.id) === String(tag.id)) || normalisedName(held.name) === name,
    )
  }

  function selectTag(tag: Partial<NamedRef> | null | undefined): void {
    if (!tag?.id || !tag.name) return
    if (!hasTag(tag)) form.tags.push({ id: tag.id, name: tag.name })
    tagInput.value = ''
  }

  /**
   * Create a tag for a typed name; when creating fails, the existing tag of
   * exactly that name is taken (looked up in the whole list: a search's first
   * hits may all be longer names containing it).
   */
  async function addTag(text: string): Promise<void> {
    const name = text.trim()
    if (!name) return
    tagInput.value = ''
    if (hasTag({ name })) return
    try {
      const created = await createTag({ name })
      selectTag({ id: created.id, name: created.name })
    } catch {
      try {
        const tags = await listTags()
        selectTag(tags.find((tag) => normalisedName(tag.name) === normalisedName(name)))
      } catch {
        // Neither created nor found: the tag is simply not added.
      }
    }
  }

  async function save(): Promise<void> {
    if (!form.title.trim() || busy.value) return
    const wasEditing = editing.value !== null
    saving.value = true
    try {
      // The cover chosen just before Save may still be on its way.
      await cover.settled()
      const body = buildBookBody(form)
      const target = wasEditing
        ? await books.updateBook(editing.value!.id, body)
        : await books.createBook(body)
      if (!target) return
      // From here on the book exists: a retry after a failed upload updates it instead of creating another.
      if (!wasEditing) editing.value = target
      if (chosenPdf.value) {
        const answer = await uploads.uploadPdf(target.id, chosenPdf.value)
        if (!answer) return
        form.pages = answer.page_count
        chosenPdf.value = null
      }
      if (chosenCover.value) {
        const answer = await uploads.uploadCover(target.id, chosenCover.value)
        if (!answer) return void (await links.reload())
        cover.clear()
      }
      close(true)
      await links.reload()
      links.notify(t(wasEditing ? 'admin.bookUpdated' : 'admin.bookCreated'))
    } finally {
      saving.value = false
    }
  }

  return {
    open,
    editing,
    form,
    tagInput,
    roleInputs,
    chosenPdf,
    pdfError,
    chosenCover,
    saving,
    uploading,
    busy,
    openNew,
    openEdit,
    close,
    choosePdf,
    chooseCover,
    addName,
    removeName,
    selectTag,
    addTag,
    save,
  }
}

export type BookEditor = ReturnType<typeof useBookEditor>

const editorKey: InjectionKey<BookEditor> = Symbol('book editor')

/** Hand the editor to the form's panels. */
export function provideBookEditor(editor: BookEditor): void {
  provide(editorKey, editor)
}

/** The editor of the surrounding book form. */
export function injectBookEditor(): BookEditor {
  const editor = inject(editorKey)
  if (!editor) throw new Error('the book form panels need a book editor')
  return editor
}
