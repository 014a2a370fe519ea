// Records exchanged with the REST service, as the interface reads them. The
// service may send more members; identifiers are opaque and used unchanged.

export type Id = string | number

/** The signed-in user. */
export interface UserRecord {
  id: Id
  email: string | null
  phone: string | null
  name: string | null
  role: string
  avatar_url: string | null
}

/** The tokens of a sign-in or refresh answer. */
export interface TokenAnswer {
  access_token: string
  refresh_token?: string
  token_type?: string
}

export interface NamedRef {
  id: Id
  name: string
}

/** Contributors by role id; a person is an object with a name or a plain name. */
export type Credits = Record<string, Array<{ id?: Id; name?: string } | string>>

export interface BookRecord {
  id: Id
  title?: string
  price?: number
  page_count?: number
  preview_pages?: number
  owned?: boolean
  published?: boolean
  featured?: boolean
  sale_mode?: 'individual' | 'package_only' | 'both' | string
  cover_image_sm?: string | null
  cover_image_md?: string | null
  cover_image_url?: string | null
  description?: string | null
  language?: string | null
  format?: string | null
  edition?: string | null
  publication_date?: string | null
  category?: NamedRef | null
  category_id?: Id | null
  book_group?: string | null
  tags?: NamedRef[]
  credits?: Credits | null
  authors?: Array<{ id?: Id; name?: string } | string>
  rating?: number | string | null
  physical_url?: string | null
  created_at?: string
  roles?: string[]
  pdf_path?: string | null
}

export interface PackageRecord {
  id: Id
  title?: string
  description?: string | null
  price?: number
  cover_image_url?: string | null
  book_count?: number
  book_ids?: Id[]
  books?: BookRecord[]
  owned?: boolean
  featured?: boolean
  published?: boolean
  created_at?: string
  category_id?: Id | null
  category?: { id: Id; name?: string } | null
}

export interface PersonRecord {
  id?: Id
  name: string
  books: BookRecord[]
}

export interface CheckoutAnswer {
  success?: boolean
  purchased?: Array<{ book_id: Id }>
  skipped_owned?: Id[]
  purchased_packages?: Array<{ package_id: Id }>
  skipped_packages?: Id[]
}

export interface WalletTransaction {
  id: Id
  type: string
  description?: string
  amount: number
  status: string
  created_at?: string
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
}

export type NewHighlight = Omit<HighlightRecord, 'id'>

export interface BookmarkRecord {
  id: Id
  book_id: Id
  page_number: number
  created_at?: string
  book_title?: string
  cover_image_url?: string | null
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
  sort_order?: number
}

export type TagRecord = CategoryRecord

export interface AdminPersonRecord {
  id: Id
  name: string
  book_count?: number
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
  sale_mode: string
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
  title: string
  authors: string
  cover_image_url: string | null
  amount: number
  purchased_at: string
}

export interface OnlineSnapshot {
  count: number
  users: Array<{ id: Id }>
}

/** Drop query parameters whose value is absent or empty. */
export function presentParams(params: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(
    Object.entries(params).filter(([, value]) => value !== undefined && value !== null && value !== ''),
  )
}
