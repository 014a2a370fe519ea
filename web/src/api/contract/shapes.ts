// The run-time key lists of the records in types.ts (see shape.ts).
import type {
  AdminPersonRecord,
  AdminUserRecord,
  BookmarkRecord,
  BookOutline,
  BookSearchAnswer,
  BookRecord,
  CategoryRecord,
  HighlightRecord,
  NamedRef,
  NoteEntry,
  OutlineChapter,
  OtpAnswer,
  PackageRecord,
  PersonBookRecord,
  PurchaseAnswer,
  PurchaseEvent,
  ReadingProgress,
  SearchHit,
  SalesRow,
  SnippetPart,
  TextBox,
  TokenAnswer,
  UserRecord,
} from '@/api/types'
import { shapeOf } from './shape'

export const USER = shapeOf<UserRecord>()(
  ['id', 'email', 'phone', 'name', 'role', 'avatar_url'] as const,
  [] as const,
)
export const ADMIN_USER = shapeOf<AdminUserRecord>()(
  [
    'id',
    'email',
    'phone',
    'name',
    'role',
    'avatar_url',
    'balance',
    'total_spent',
    'is_blocked',
    'last_platform',
    'last_opened_at',
  ] as const,
  [] as const,
)
export const TOKENS = shapeOf<TokenAnswer>()(
  ['access_token', 'refresh_token', 'token_type', 'expires_in', 'user'] as const,
  [] as const,
)
export const OTP = shapeOf<OtpAnswer>()(
  ['channel', 'cooldown_seconds', 'expires_in', 'message'] as const,
  [] as const,
)
export const NAMED = shapeOf<NamedRef>()(['id', 'name'] as const, [] as const)
export const CATEGORY = shapeOf<CategoryRecord>()(['id', 'name', 'sort_order'] as const, [] as const)
const BOOK_KEYS = [
  'id',
  'title',
  'description',
  'price',
  'page_count',
  'preview_pages',
  'language',
  'format',
  'edition',
  'publication_date',
  'published',
  'featured',
  'sale_mode',
  'physical_url',
  'rating',
  'created_at',
  'category',
  'cover_image_url',
  'cover_image_md',
  'cover_image_sm',
  'tags',
  'credits',
  'authors',
] as const
export const BOOK = shapeOf<BookRecord>()(BOOK_KEYS, [
  'owned',
  'pdf_path',
  'text_status',
  'category_id',
  'book_group',
] as const)
export const PERSON_BOOK = shapeOf<PersonBookRecord>()(
  [...BOOK_KEYS, 'roles'] as const,
  ['owned', 'pdf_path', 'text_status', 'category_id', 'book_group'] as const,
)
export const PACKAGE = shapeOf<PackageRecord>()(
  [
    'id',
    'title',
    'description',
    'price',
    'cover_image_url',
    'cover_image_md',
    'cover_image_sm',
    'book_count',
    'book_ids',
    'featured',
    'published',
    'created_at',
    'category',
  ] as const,
  ['owned', 'books', 'category_id'] as const,
)
export const PURCHASE = shapeOf<PurchaseAnswer>()(
  ['success', 'amount', 'balance'] as const,
  ['book_id', 'package_id'] as const,
)
export const PROGRESS = shapeOf<ReadingProgress>()(
  ['book_id', 'page_number'] as const,
  ['updated_at'] as const,
)
export const BOOKMARK = shapeOf<BookmarkRecord>()(
  ['id', 'book_id', 'page_number', 'created_at'] as const,
  ['book_title', 'cover_image_url'] as const,
)
export const HIGHLIGHT = shapeOf<HighlightRecord>()(
  [
    'id',
    'book_id',
    'page_number',
    'text',
    'color',
    'x_percent',
    'y_percent',
    'w_percent',
    'h_percent',
    'created_at',
  ] as const,
  [] as const,
)
export const NOTE = shapeOf<NoteEntry>()(
  [
    'kind',
    'id',
    'book_id',
    'book_title',
    'cover_image_url',
    'page_number',
    'text',
    'color',
    'created_at',
  ] as const,
  [] as const,
)
export const PERSON = shapeOf<AdminPersonRecord>()(['id', 'name', 'book_count'] as const, [] as const)
export const SALES_ROW = shapeOf<SalesRow>()(
  ['book_id', 'title', 'authors', 'cover_image_url', 'sales_count', 'revenue'] as const,
  [] as const,
)
export const PURCHASE_EVENT = shapeOf<PurchaseEvent>()(
  ['kind', 'id', 'purchased_at', 'user_label', 'item_title', 'authors', 'cover_image_url', 'amount'] as const,
  [] as const,
)
export const BOOK_SEARCH = shapeOf<BookSearchAnswer>()(
  ['query', 'total', 'hits'] as const,
  ['pending'] as const,
)
export const SEARCH_HIT = shapeOf<SearchHit>()(['page_number', 'snippet', 'boxes'] as const, [] as const)
export const SNIPPET_PART = shapeOf<SnippetPart>()(['text', 'match'] as const, [] as const)
export const TEXT_BOX = shapeOf<TextBox>()(['x', 'y', 'w', 'h'] as const, [] as const)
export const OUTLINE = shapeOf<BookOutline>()(['chapters'] as const, ['pending'] as const)
export const CHAPTER = shapeOf<OutlineChapter>()(['title', 'page_number', 'level'] as const, [] as const)
