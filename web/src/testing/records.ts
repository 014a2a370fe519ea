// Records as the service sends them, for tests: one builder per record type,
// each complete and overridable (`aBook({ price: 0 })`), so a test names only
// the members its case is about.
import type {
  AdminPersonRecord,
  AdminUserRecord,
  BookmarkRecord,
  BookRecord,
  CategoryRecord,
  HighlightRecord,
  Id,
  LibraryEntry,
  NoteEntry,
  PackageRecord,
  PersonBookRecord,
  PersonRecord,
  PurchaseEvent,
  ReadingProgress,
  SalesRow,
  TagRecord,
  UserRecord,
  WalletTransaction,
} from '@/api/types'
import type { AnnotationRecord, Brush, Point } from '@/domain/reader/annotationRecords'
import type { ReleaseManifest } from '@/platform/appUpdate'

const CREATED_AT = '2026-01-01T00:00:00Z'

/** A published book sold on its own, titled after its id ("Book 1"). */
export function aBook(fields: Partial<BookRecord> = {}): BookRecord {
  const id = fields.id ?? '1'
  return {
    id,
    title: `Book ${id}`,
    description: null,
    price: 100_000,
    page_count: 10,
    preview_pages: 0,
    language: null,
    format: null,
    edition: null,
    publication_date: null,
    published: true,
    featured: false,
    sale_mode: 'individual',
    physical_url: null,
    rating: null,
    created_at: CREATED_AT,
    category: null,
    cover_image_url: null,
    cover_image_md: null,
    cover_image_sm: null,
    tags: [],
    credits: {},
    authors: [],
    ...fields,
  }
}

/** A published package without books, titled after its id ("Package 1"). */
export function aPackage(fields: Partial<PackageRecord> = {}): PackageRecord {
  const id = fields.id ?? '1'
  return {
    id,
    title: `Package ${id}`,
    description: null,
    price: 300_000,
    cover_image_url: null,
    cover_image_md: null,
    cover_image_sm: null,
    book_count: 0,
    book_ids: [],
    featured: false,
    published: true,
    created_at: CREATED_AT,
    category: null,
    ...fields,
  }
}

/** A book on a person's page, where the person is credited as an author. */
export function aPersonBook(fields: Partial<PersonBookRecord> = {}): PersonBookRecord {
  return { ...aBook(fields), roles: ['authors'], ...fields }
}

/** A person's page without books. */
export function aPerson(fields: Partial<PersonRecord> = {}): PersonRecord {
  return { id: '4', name: 'Sara Karimi', books: [], ...fields }
}

/** A signed-in customer with a phone and a name. */
export function aUser(fields: Partial<UserRecord> = {}): UserRecord {
  return {
    id: 7,
    email: null,
    phone: '09121112233',
    name: 'Sara',
    role: 'customer',
    avatar_url: null,
    ...fields,
  }
}

/** A signed-in administrator. */
export function anAdmin(fields: Partial<UserRecord> = {}): UserRecord {
  return aUser({ id: 1, phone: '09120000001', name: 'Admin', role: 'admin', ...fields })
}

/** A user as the console lists them: a customer with an empty wallet, not blocked. */
export function aListedUser(fields: Partial<AdminUserRecord> = {}): AdminUserRecord {
  return {
    ...aUser(),
    balance: 0,
    total_spent: 0,
    is_blocked: false,
    last_platform: null,
    last_opened_at: null,
    ...fields,
  }
}

/** A person as the console lists them, credited on no book. */
export function aListedPerson(fields: Partial<AdminPersonRecord> = {}): AdminPersonRecord {
  return { id: '4', name: 'Sara Karimi', book_count: 0, ...fields }
}

/** A book group. */
export function aCategory(fields: Partial<CategoryRecord> = {}): CategoryRecord {
  return { id: '1', name: 'Endodontics', sort_order: 1, ...fields }
}

/** A tag. */
export function aTag(fields: Partial<TagRecord> = {}): TagRecord {
  return { id: '1', name: 'Clinical', sort_order: 1, ...fields }
}

/** A bookmark on page 12 of book 12, as the list of every bookmark sends it. */
export function aBookmark(fields: Partial<BookmarkRecord> = {}): BookmarkRecord {
  return { id: 1, book_id: 12, page_number: 12, created_at: CREATED_AT, ...fields }
}

/** A text note on page 5 of book 3, "Dental Anatomy Atlas", without a cover. */
export function aNote(fields: Partial<NoteEntry> = {}): NoteEntry {
  return {
    kind: 'note',
    id: '1',
    book_id: '3',
    book_title: 'Dental Anatomy Atlas',
    cover_image_url: null,
    page_number: 5,
    text: 'Check the apex',
    color: '#FCD34D',
    created_at: '2026-12-15T04:00:00Z',
    ...fields,
  }
}

/** A saved reading position: page 1 of book 12. */
export function aReadingProgress(fields: Partial<ReadingProgress> = {}): ReadingProgress {
  return { book_id: 12, page_number: 1, ...fields }
}

/** A book bought for 100,000, as a user's library lists it. */
export function aLibraryEntry(fields: Partial<LibraryEntry> = {}): LibraryEntry {
  return {
    purchase_id: 1,
    book_id: '1',
    title: 'Book 1',
    authors: '',
    cover_image_url: null,
    amount: 100_000,
    purchased_at: CREATED_AT,
    ...fields,
  }
}

/** A completed wallet charge of one million. */
export function aWalletTransaction(fields: Partial<WalletTransaction> = {}): WalletTransaction {
  return {
    id: 1,
    type: 'charge',
    description: '',
    amount: 1_000_000,
    status: 'completed',
    created_at: CREATED_AT,
    ...fields,
  }
}

/** One purchase in the console's purchase list. */
export function aPurchaseEvent(fields: Partial<PurchaseEvent> = {}): PurchaseEvent {
  return {
    kind: 'book',
    id: '1',
    purchased_at: CREATED_AT,
    user_label: 'Sara',
    item_title: 'Book 1',
    authors: '',
    cover_image_url: null,
    amount: 100_000,
    ...fields,
  }
}

/** One book's line in the sales report. */
export function aSalesRow(fields: Partial<SalesRow> = {}): SalesRow {
  const bookId = fields.book_id ?? '1'
  return {
    book_id: bookId,
    title: `Book ${bookId}`,
    authors: '',
    cover_image_url: null,
    sales_count: 0,
    revenue: 0,
    ...fields,
  }
}

// Highlight records: the reader keeps every mark (pen strokes, notes, old
// rectangles) as one, with the mark's own payload in `text`.

let nextHighlightId = 100

/** A highlight record of book 7, page 1; ids count up from 100 unless given. */
export function aHighlight(fields: Partial<HighlightRecord> = {}): AnnotationRecord {
  return {
    book_id: 7,
    page_number: 1,
    text: 'old highlight',
    color: '#FCD34D',
    x_percent: 0,
    y_percent: 0,
    w_percent: 1,
    h_percent: 1,
    created_at: '2026-12-01T10:00:00Z',
    ...fields,
    id: fields.id ?? nextHighlightId++,
  }
}

interface MarkOptions {
  id?: Id
  page?: number
  color?: string
}

function mark(options: MarkOptions, fields: Partial<HighlightRecord>): AnnotationRecord {
  const { id, page, color } = options
  return aHighlight({
    ...(id !== undefined && { id }),
    ...(page !== undefined && { page_number: page }),
    ...(color !== undefined && { color }),
    ...fields,
  })
}

/** A pen stroke through `points`, or through several segments. */
export function strokeRecord(
  points: Point[] | Point[][],
  options: MarkOptions & { brush?: Brush; size?: number } = {},
): AnnotationRecord {
  const segments = (Array.isArray(points[0]?.[0]) ? points : [points]) as Point[][]
  const payload = {
    type: 'pen',
    brush: options.brush ?? 'pen',
    points: segments[0],
    size: options.size ?? 2.5,
    opacity: 1,
    ...(segments.length > 1 && { segments }),
  }
  return mark(options, {
    text: JSON.stringify(payload),
    x_percent: 0,
    y_percent: 0,
    w_percent: 1,
    h_percent: 1,
  })
}

/** A text note pinned at `pin`. */
export function noteRecord(pin: Point, body = 'note', options: MarkOptions = {}): AnnotationRecord {
  return mark(options, {
    text: JSON.stringify({ type: 'text', body, fontSize: 2.6 }),
    x_percent: pin[0],
    y_percent: pin[1],
    w_percent: 22,
    h_percent: 10,
  })
}

/** An old rectangle highlight over `box` (x, y, width, height in page percent). */
export function rectangleRecord(
  box: [number, number, number, number],
  options: MarkOptions = {},
): AnnotationRecord {
  return mark(options, {
    text: 'old highlight',
    x_percent: box[0],
    y_percent: box[1],
    w_percent: box[2],
    h_percent: box[3],
  })
}

/** A desktop release manifest offering 0.4.0, with a download per system and change lines in both languages. */
export function aReleaseManifest(fields: Partial<ReleaseManifest> = {}): ReleaseManifest {
  return {
    platform: 'desktop',
    version: '0.4.0',
    force: false,
    releasedAt: '2026-11-27',
    windowsUrl: '/cdn/win.exe',
    macosUrl: '/cdn/mac.dmg',
    linuxUrl: '/cdn/linux.deb',
    changelog: { en: ['Faster pages'], fa: ['صفحه‌های سریع‌تر'] },
    ...fields,
  }
}
