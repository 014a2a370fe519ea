// Which copy of a cover to draw. The service keeps every cover in three sizes
// (full, a 600 px medium and a 200 px small copy); a record may lack the
// smaller ones (kept from before they existed, or a basket item saved then),
// so the next larger copy stands in.
//   img.src = mediaUrl(coverPath(book, 'small'))

export interface CoverFields {
  cover_image_url?: string | null
  cover_image_md?: string | null
  cover_image_sm?: string | null
}

export type CoverSize = 'small' | 'medium' | 'full'

/** The cover's path at `size`, or the next larger copy the record has; null without a cover. */
export function coverPath(record: CoverFields, size: CoverSize): string | null {
  const copies = {
    small: [record.cover_image_sm, record.cover_image_md, record.cover_image_url],
    medium: [record.cover_image_md, record.cover_image_url],
    full: [record.cover_image_url],
  }[size]
  return copies.find((path) => typeof path === 'string' && path !== '') ?? null
}
