// Saving a text the interface made (an export) as a file on the user's machine.
// Inside the native host the host's save dialog asks where and the host writes
// the file; in a browser it is a download: a temporary object URL behind a
// temporary link with a `download` name.
//   await saveTextFile('My notes.md', markdown, 'text/markdown')
import { isNativeHost } from './index'

/**
 * How long the object URL outlives the click. Some browsers read the blob only
 * after the click has returned, so it is not revoked at once.
 */
export const OBJECT_URL_LIFETIME_MS = 10_000

/**
 * Offer `text` to the user as a file named `suggestedName`. Resolves once it is
 * saved or the user closed the save dialog; rejects with the host's failure
 * text (a write that failed, a text too large) as the Error's message.
 */
export async function saveTextFile(
  suggestedName: string,
  text: string,
  mimeType = 'text/plain',
): Promise<void> {
  if (isNativeHost()) return saveThroughHost(suggestedName, text, mimeType)
  downloadText(suggestedName, text, mimeType)
}

/** The host answers null once written and { cancelled: true } when the user closed the dialog. */
async function saveThroughHost(suggestedName: string, text: string, mimeType: string): Promise<void> {
  const { invoke } = await import('./bridge')
  try {
    await invoke('save_text_file', { suggested_name: suggestedName, text, mime_type: mimeType })
  } catch (error) {
    if (error instanceof Error) throw error
    throw new Error(typeof error === 'string' && error ? error : 'the file could not be saved')
  }
}

function downloadText(fileName: string, text: string, mimeType: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: `${mimeType};charset=utf-8` }))
  const link = document.createElement('a')
  link.href = url
  link.download = fileName
  link.rel = 'noopener'
  link.hidden = true
  // Some browsers follow a link only while it is in the document.
  document.body.append(link)
  try {
    link.click()
  } finally {
    link.remove()
    setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS)
  }
}
