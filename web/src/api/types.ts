// Records exchanged with the REST service, as the interface reads them. The
// service may send more members; identifiers are opaque and used unchanged.

export type Id = string | number

export type Role = 'admin' | 'customer'

/** The signed-in user. */
export interface UserRecord {
  id: Id
  email: string | null
  phone: string | null
  name: string | null
  role: Role
  avatar_url: string | null
}

/** The answer of a code sign-in. */
export interface TokenAnswer {
  access_token: string
  refresh_token: string
  token_type: string
  expires_in: number
  user: UserRecord
}

/** The answer of a token refresh. */
export interface RefreshAnswer {
  access_token: string
  refresh_token: string
  token_type: string
  expires_in: number
}

export interface OtpAnswer {
  channel: 'phone' | 'email'
  cooldown_seconds: number
  expires_in: number
  message: string
}

/** The answer of calls that only confirm. */
export interface OkAnswer {
  ok: boolean
}

export interface NamedRef {
  id: Id
  name: string
}

/** Contributors by credit role ("authors", "translators", …), each a person. */
export type Credits = Record<string, NamedRef[]>

export type SaleMode = 'individual' | 'package_only' | 'both'

export interface BookRecord {
  id: Id
  title: string
  description: string | null
  price: number
  page_count: number
  preview_pages: number
  language: string | null
  format: string | null
  edition: string | null
  publication_date: string | null
  published: boolean
  featured: boolean
  sale_mode: SaleMode
  physical_url: string | null
  rating: number | null
  created_at: string
  /** The book group, or null without one. The stand-in sends only this. */
  category: NamedRef | null
  /** What a service may send instead of `category`: the group's id, or an older free-text group name. */
  category_id?: Id | null
  book_group?: string | null
  cover_image_url: string | null
  cover_image_md: string | null
  cover_image_sm: string | null
  tags: NamedRef[]
  credits: Credits
  /** The names credited as authors, in order. */
  authors: string[]
  /** Sent only to a signed-in viewer. */
  owned?: boolean
  /** Sent only on the console's calls. */
  pdf_path?: string | null
  /** Console only: whether the book's words and chapters have been read from its PDF. */
  text_status?: BookTextStatus
}

export type BookTextStatus = 'none' | 'pending' | 'ready' | 'failed'

export interface BookPage {
  books: BookRecord[]
  total: number
  page: number
  limit: number
}

export interface PackageRecord {
  id: Id
  title: string
  description: string | null
  price: number
  /** The cover as uploaded, and its 600 and 200 px wide copies; all null without a cover. */
  cover_image_url: string | null
  cover_image_md: string | null
  cover_image_sm: string | null
  book_count: number
  book_ids: Id[]
  featured: boolean
  published: boolean
  created_at: string
  /** The group, or null without one. The stand-in sends only this. */
  category: NamedRef | null
  /** What a service may send instead of `category`. */
  category_id?: Id | null
  /** Sent only to a signed-in viewer. */
  owned?: boolean
  /** Sent with one package, and in the console's list. */
  books?: BookRecord[]
}

/** A book on a person's page, with the roles the person is credited in. */
export interface PersonBookRecord extends BookRecord {
  roles: string[]
}

export interface PersonRecord {
  id: Id
  name: string
  books: PersonBookRecord[]
}

export interface CheckoutAnswer {
  success: boolean
  /** Books bought one by one (`title`) or inside a package bought here (`package_id`, amount 0). */
  purchased: Array<{ book_id: Id; amount: number; title?: string; package_id?: Id }>
  skipped_owned: Id[]
  purchased_packages: Array<{ package_id: Id; title: string; amount: number; book_ids: Id[] }>
  skipped_packages: Id[]
  total_charged: number
  /** The wallet balance after the checkout. */
  balance: number
}

export interface PurchaseAnswer {
  success: boolean
  amount: number
  balance: number
  book_id?: Id
  package_id?: Id
}

export interface WalletTransaction {
  id: Id
  type: string
  description: string
  amount: number
  status: string
  created_at: string
}

export interface HighlightRecord {
  id: Id
  book_id: Id
  page_number: number
  text: string
  color: string
  x_percent: number | null
  y_percent: number | null
  w_percent: number | null
  h_percent: number | null
  created_at: string
}

export type NewHighlight = Omit<HighlightRecord, 'id' | 'created_at'>

export interface BookmarkRecord {
  id: Id
  book_id: Id
  page_number: number
  created_at: string
  /** Sent by the list of every bookmark. */
  book_title?: string
  cover_image_url?: string | null
}

/**
 * One entry of the user's notes across books: a text note, or a page holding
 * marker strokes ("highlight", no text) that stands for all strokes on it.
 */
export interface NoteEntry {
  kind: 'note' | 'highlight'
  id: Id
  book_id: Id
  book_title: string
  cover_image_url: string | null
  page_number: number
  /** The note's body; null for a highlighted page. */
  text: string | null
  color: string
  created_at: string
}

/** The user's notes, newest first (at most 500). */
export interface NotesAnswer {
  notes: NoteEntry[]
}

export interface ReadingProgress {
  book_id: Id
  page_number: number | null
  updated_at?: string | null
}

/** A run of a search snippet: the words as found, `match` where the query matched. */
export interface SnippetPart {
  text: string
  match: boolean
}

/** Where a match lies on its page, in fractions of the page as shown (top-left origin). */
export interface TextBox {
  x: number
  y: number
  w: number
  h: number
}

/** One page holding the query: a snippet around the first match and the boxes of every match. */
export interface SearchHit {
  page_number: number
  snippet: SnippetPart[]
  boxes: TextBox[]
}

/** Pages of a book holding the query, in page order; `pending` while the book's text is being read. */
export interface BookSearchAnswer {
  query: string
  total: number
  pending?: boolean
  hits: SearchHit[]
}

/** One entry of a book's own table of contents; level 0 is the top. */
export interface OutlineChapter {
  title: string
  page_number: number
  level: number
}

export interface BookOutline {
  chapters: OutlineChapter[]
  pending?: boolean
}

export interface AdminUserRecord extends UserRecord {
  balance: number
  total_spent: number
  is_blocked: boolean
  last_platform: string | null
  last_opened_at: string | null
}

export interface CategoryRecord {
  id: Id
  name: string
  sort_order: number
}

export type TagRecord = CategoryRecord

export interface AdminPersonRecord {
  id: Id
  name: string
  book_count: number
}

export interface BookRequestBody {
  title: string
  price: number
  preview_pages: number
  language: string | null
  format: string | null
  publication_date: string | null
  edition: string | null
  category_id: Id | null
  tag_ids: Id[]
  credits: Record<string, string[]>
  description: string | null
  published: boolean
  featured: boolean
  sale_mode: SaleMode
  physical_url: string | null
}

export interface PackageRequestBody {
  title: string
  description: string | null
  price: number
  published: boolean
  featured: boolean
  category_id: Id | null
  book_ids: Id[]
}

export interface PurchaseEvent {
  kind: 'book' | 'package'
  id: Id
  purchased_at: string
  user_label: string
  item_title: string
  authors: string
  cover_image_url: string | null
  amount: number
}

export interface SalesRow {
  book_id: Id
  title: string
  authors: string
  cover_image_url: string | null
  sales_count: number
  revenue: number
}

export interface LibraryEntry {
  purchase_id: Id
  /** Null once the book has been deleted. */
  book_id: Id | null
  title: string
  authors: string
  cover_image_url: string | null
  amount: number
  purchased_at: string
}

export interface OnlineSnapshot {
  count: number
  users: Array<{ id: Id; platform: string }>
}

/** Drop query parameters whose value is absent or empty. */
export function presentParams(params: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(
    Object.entries(params).filter(([, value]) => value !== undefined && value !== null && value !== ''),
  )
}
