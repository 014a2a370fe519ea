// Saving a text the interface made (an export) as a file on the user's machine.
// In a browser it is a download: a temporary object URL behind a temporary
// link with a `download` name. The desktop window is meant to ask the native
// host for a save dialog instead; the host has no such command yet, so it takes
// the download path too, and this is the one place to change when it has one.
//   await saveTextFile('My notes.md', markdown, 'text/markdown')

/**
 * How long the object URL outlives the click. Some browsers read the blob only
 * after the click has returned, so it is not revoked at once.
 */
export const OBJECT_URL_LIFETIME_MS = 10_000

/** Offer `text` to the user as a file named `suggestedName`. */
export async function saveTextFile(
  suggestedName: string,
  text: string,
  mimeType = 'text/plain',
): Promise<void> {
  downloadText(suggestedName, text, mimeType)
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
