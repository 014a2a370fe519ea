// Saving the notes as Markdown files: one book's under the book's title, or
// every listed book's under the screen's title, worded in the interface
// language. A save that fails leaves a message for the screen to show.
//   const notesExport = useNotesExport()
//   <button @click="notesExport.exportBook(group)">…</button>
import { ref } from 'vue'
import type { NoteGroup } from '@/domain/notes/noteGroups'
import { notesFileName, notesMarkdown, type NotesMarkdownTexts } from '@/domain/notes/notesMarkdown'
import { t } from '@/plugins/i18n'
import { saveTextFile } from '@/platform/saveFile'
import { formatDate, formatNumber } from '@/utils/format'

function markdownTexts(): NotesMarkdownTexts {
  return {
    page: (pageNumber) => t('notes.page', { num: formatNumber(pageNumber) }),
    highlightedPage: t('notes.highlightedPage'),
    date: (createdAt) => formatDate(createdAt, {}, { dateStyle: 'medium' }),
  }
}

export function useNotesExport() {
  /** Display text of the last failed save, or null. */
  const failure = ref<string | null>(null)

  async function save(name: string, markdown: string): Promise<void> {
    failure.value = null
    try {
      await saveTextFile(notesFileName(name), markdown, 'text/markdown')
    } catch (error) {
      console.warn('notes export failed', error)
      failure.value = t('notes.exportFailed')
    }
  }

  return {
    failure,
    exportBook: (group: NoteGroup) => save(group.bookTitle, notesMarkdown([group], markdownTexts())),
    exportAll: (groups: readonly NoteGroup[]) => {
      const title = t('notes.title')
      return save(title, notesMarkdown(groups, markdownTexts(), title))
    },
  }
}
