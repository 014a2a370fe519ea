// The notes as a Markdown document: per book a heading with its title, per
// entry a heading with its page and date, then the note's text (or the words
// for a highlighted page). Notes are the reader's own words, so everything
// Markdown would read as markup in them is escaped and their line breaks kept.
//   notesMarkdown(groups, { page: (n) => `Page ${n}`, highlightedPage: 'Highlighted page', date })
//   notesMarkdown(groups, texts, 'My notes') // a document title above several books
import type { NoteEntry } from '@/api/types'
import type { NoteGroup } from './noteGroups'

/** The words of the document, in the interface language. */
export interface NotesMarkdownTexts {
  /** "Page 5". */
  page: (pageNumber: number) => string
  /** What stands in for the text of a highlighted page. */
  highlightedPage: string
  /** An entry's date from its time stamp. */
  date: (createdAt: string) => string
}

// Characters with a meaning anywhere in a line. "&" only starts markup as an
// entity ("&amp;"), so only then.
const INLINE_MARKUP = /[\\`*_[\]<>~|]/g
const ENTITY_START = /&(?=#?[A-Za-z0-9]+;)/g

// What turns a line into a block when it starts one: a heading, a list item
// (an ordered one keeps its number), or a line of = or - that would turn the
// line above into a heading.
const HEADING_START = /^#{1,6}(?=\s|$)/
const BULLET_START = /^[-+](?=\s|$)/
const ORDERED_START = /^(\d{1,9})([.)])(?=\s|$)/
const UNDERLINE = /^(=+|-+)$/

function escapeInline(text: string): string {
  return text.replace(INLINE_MARKUP, '\\$&').replace(ENTITY_START, '\\&')
}

/** One line of text as Markdown that reads exactly as written. */
function escapeLine(line: string): string {
  // Leading spaces would make an indented code block; trailing ones a line break.
  const escaped = escapeInline(line.trim())
  if (HEADING_START.test(escaped) || BULLET_START.test(escaped) || UNDERLINE.test(escaped)) {
    return `\\${escaped}`
  }
  return escaped.replace(ORDERED_START, '$1\\$2')
}

/** Text for a heading: one line, and a closing run of # kept as text. */
function headingText(text: string): string {
  return escapeInline(text.replace(/\s+/g, ' ').trim()).replace(/(\s)(#+)$/, '$1\\$2')
}

/** A note's text as paragraphs, each of its line breaks kept as a hard break. */
function noteBody(text: string): string {
  const paragraphs: string[][] = [[]]
  for (const line of text.split(/\r\n|\r|\n/)) {
    if (line.trim() === '') {
      if (paragraphs[paragraphs.length - 1].length > 0) paragraphs.push([])
    } else {
      paragraphs[paragraphs.length - 1].push(escapeLine(line))
    }
  }
  return paragraphs
    .filter((lines) => lines.length > 0)
    .map((lines) => lines.join('\\\n'))
    .join('\n\n')
}

function entryBlock(entry: NoteEntry, level: number, texts: NotesMarkdownTexts): string {
  const heading = `${'#'.repeat(level)} ${headingText(`${texts.page(entry.page_number)} · ${texts.date(entry.created_at)}`)}`
  const body =
    entry.kind === 'highlight' || entry.text === null
      ? `_${escapeInline(texts.highlightedPage)}_`
      : noteBody(entry.text)
  return body ? `${heading}\n\n${body}` : heading
}

/**
 * The groups as one Markdown document. Without a title each book's heading is
 * the top level (an export of one book); with one, the title heads the
 * document and the books come below it.
 */
export function notesMarkdown(
  groups: readonly NoteGroup[],
  texts: NotesMarkdownTexts,
  documentTitle?: string,
): string {
  const bookLevel = documentTitle ? 2 : 1
  const blocks = documentTitle ? [`# ${headingText(documentTitle)}`] : []
  for (const group of groups) {
    blocks.push(`${'#'.repeat(bookLevel)} ${headingText(group.bookTitle)}`)
    for (const entry of group.entries) blocks.push(entryBlock(entry, bookLevel + 1, texts))
  }
  return `${blocks.join('\n\n')}\n`
}

// Characters file systems refuse in names (Windows is the strictest), and controls.
const UNSAFE_IN_FILE_NAMES = /[\\/:*?"<>|\u0000-\u001f\u007f]/g
const MAX_NAME_CHARACTERS = 100

/** A file name for an export: the given name made safe on every system, with ".md". */
export function notesFileName(name: string): string {
  const safe = [...name.replace(UNSAFE_IN_FILE_NAMES, ' ').replace(/\s+/g, ' ').trim()]
    .slice(0, MAX_NAME_CHARACTERS)
    .join('')
    // Windows drops trailing dots and spaces itself; a name of only those would be empty.
    .replace(/[. ]+$/, '')
  return `${safe || 'notes'}.md`
}
