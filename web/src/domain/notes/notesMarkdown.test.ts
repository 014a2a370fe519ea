import { describe, expect, it } from 'vitest'
import { aNote } from '@/testing/records'
import { groupNotesByBook } from './noteGroups'
import { notesFileName, notesMarkdown, type NotesMarkdownTexts } from './notesMarkdown'

const english: NotesMarkdownTexts = {
  page: (n) => `Page ${n}`,
  highlightedPage: 'Highlighted page',
  date: (at) => at.slice(0, 10),
}

describe('notes as Markdown', () => {
  it('heads one book with its title and each entry with its page and date', () => {
    const groups = groupNotesByBook([
      aNote({ id: '2', page_number: 9, kind: 'highlight', text: null, created_at: '2026-12-16T00:00:00Z' }),
      aNote({ id: '1', text: 'Check the apex\nand the canal\n\nSecond thought' }),
    ])
    expect(notesMarkdown(groups, english)).toBe(
      [
        '# Dental Anatomy Atlas',
        '',
        '## Page 9 · 2026-12-16',
        '',
        '_Highlighted page_',
        '',
        '## Page 5 · 2026-12-15',
        '',
        'Check the apex\\',
        'and the canal',
        '',
        'Second thought',
        '',
      ].join('\n'),
    )
  })

  it('puts a document title above several books', () => {
    const groups = groupNotesByBook([
      aNote({ book_id: '1', book_title: 'First' }),
      aNote({ book_id: '2', book_title: 'Second', created_at: '2026-12-01T00:00:00Z' }),
    ])
    const headings = notesMarkdown(groups, english, 'My notes')
      .split('\n')
      .filter((line) => line.startsWith('#'))
    expect(headings).toEqual([
      '# My notes',
      '## First',
      '### Page 5 · 2026-12-15',
      '## Second',
      '### Page 5 · 2026-12-01',
    ])
  })

  it('writes Persian texts and numbers as given', () => {
    const persian: NotesMarkdownTexts = {
      page: (n) => `صفحه ${new Intl.NumberFormat('fa-IR').format(n)}`,
      highlightedPage: 'صفحهٔ برجسته‌شده',
      date: () => '۲۴ آذر ۱۴۰۵',
    }
    const groups = groupNotesByBook([
      aNote({ book_title: 'آناتومی دندان', page_number: 12, text: 'ریشهٔ مزیال را ببین' }),
    ])
    expect(notesMarkdown(groups, persian)).toBe(
      '# آناتومی دندان\n\n## صفحه ۱۲ · ۲۴ آذر ۱۴۰۵\n\nریشهٔ مزیال را ببین\n',
    )
  })

  it.each([
    ['emphasis and code', 'use *this* and _that_ `code`', 'use \\*this\\* and \\_that\\_ \\`code\\`'],
    ['links and html', '[see](x) <b>bold</b>', '\\[see\\](x) \\<b\\>bold\\</b\\>'],
    ['a backslash, strike and table bar', 'a\\b ~~x~~ | y', 'a\\\\b \\~\\~x\\~\\~ \\| y'],
    ['an entity, but not a bare ampersand', '&amp; AT&T', '\\&amp; AT&T'],
    ['a heading line', '# Not a heading', '\\# Not a heading'],
    ['a hash tag', '#apex', '#apex'],
    ['a bullet', '- not a list', '\\- not a list'],
    ['a plus bullet', '+ 2 mm', '\\+ 2 mm'],
    ['a star bullet', '* star', '\\* star'],
    ['a numbered line', '1. first', '1\\. first'],
    ['a parenthesised number', '12) twelfth', '12\\) twelfth'],
    ['a number inside a line', 'page 1. here', 'page 1. here'],
    ['a quote', '> quoted', '\\> quoted'],
    ['an underline that would make a heading', 'Title\n===', 'Title\\\n\\==='],
    ['a rule', 'a\n---', 'a\\\n\\---'],
    ['indentation that would make code', '    indented', 'indented'],
    ['Persian with markup characters', '**مهم** ۱. نکته', '\\*\\*مهم\\*\\* ۱. نکته'],
    ['Windows line breaks', 'one\r\ntwo', 'one\\\ntwo'],
  ])('escapes %s in a note', (_case, text, body) => {
    const markdown = notesMarkdown(groupNotesByBook([aNote({ text })]), english)
    expect(markdown).toBe(`# Dental Anatomy Atlas\n\n## Page 5 · 2026-12-15\n\n${body}\n`)
  })

  it.each([
    ['markup in the title', 'C# *basics* [2nd]', '# C# \\*basics\\* \\[2nd\\]'],
    ['a closing run of hashes', 'Chapter #', '# Chapter \\#'],
    ['line breaks in the title', 'Oral\nSurgery', '# Oral Surgery'],
  ])('keeps a book title with %s one heading', (_case, title, heading) => {
    const markdown = notesMarkdown(groupNotesByBook([aNote({ book_title: title })]), english)
    expect(markdown.split('\n')[0]).toBe(heading)
  })
})

describe('export file names', () => {
  it.each([
    ['Dental Anatomy Atlas', 'Dental Anatomy Atlas.md'],
    ['یادداشت‌های من', 'یادداشت‌های من.md'],
    ['Oral/Maxillofacial: Surgery?', 'Oral Maxillofacial Surgery.md'],
    ['Ends with dots...', 'Ends with dots.md'],
    ['<>|', 'notes.md'],
    ['x'.repeat(150), `${'x'.repeat(100)}.md`],
  ])('%j is saved as %j', (name, file) => {
    expect(notesFileName(name)).toBe(file)
  })
})
