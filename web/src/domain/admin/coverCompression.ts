// Large cover images are shrunk in the browser before upload: at most 1400
// pixels wide, JPEG at quality 0.85. Images in a format the service does not
// take (GIF, BMP, …) are converted the same way whatever their size. Small
// JPEG, PNG and WebP files and non-image files go unchanged, and anything that
// fails sends the original.
//   const upload = await compressCover(input.files[0])

/** Covers below this size are sent as chosen (when the service takes their format). */
export const COMPRESS_FROM_BYTES = 409_600
/** The image formats the service stores; any other is converted before upload. */
const SERVICE_IMAGE_TYPES = new Set(['image/jpeg', 'image/jpg', 'image/png', 'image/webp'])
export const MAX_COVER_WIDTH = 1400
const JPEG_QUALITY = 0.85

/** The chosen name with its last extension replaced by ".jpg" ("cover.jpg" without a name). */
export function jpegName(name: string): string {
  const base = name || 'cover'
  const dot = base.lastIndexOf('.')
  return `${dot > 0 ? base.slice(0, dot) : base}.jpg`
}

/** Width and height scaled to at most `MAX_COVER_WIDTH` wide, whole pixels, never 0. */
export function scaledSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, MAX_COVER_WIDTH / width)
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  }
}

function encodeJpeg(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg', JPEG_QUALITY))
}

async function shrink(file: File): Promise<File | null> {
  const bitmap = await createImageBitmap(file)
  try {
    const size = scaledSize(bitmap.width, bitmap.height)
    const canvas = document.createElement('canvas')
    canvas.width = size.width
    canvas.height = size.height
    const context = canvas.getContext('2d')
    if (!context) return null
    context.drawImage(bitmap, 0, 0, size.width, size.height)
    const blob = await encodeJpeg(canvas)
    if (!blob || blob.size === 0) return null
    return new File([blob], jpegName(file.name), { type: 'image/jpeg', lastModified: Date.now() })
  } finally {
    bitmap.close()
  }
}

/** Whether a chosen file is re-encoded before upload: large images, and images the service would refuse. */
export function needsReencoding(file: Pick<File, 'type' | 'size'>): boolean {
  const type = file.type.toLowerCase()
  if (!type.startsWith('image/')) return false
  return file.size >= COMPRESS_FROM_BYTES || !SERVICE_IMAGE_TYPES.has(type)
}

/** The file to upload for a chosen cover. */
export async function compressCover(file: File): Promise<File> {
  if (!needsReencoding(file)) return file
  try {
    return (await shrink(file)) ?? file
  } catch (error) {
    console.error('Cover compress failed, uploading original:', error)
    return file
  }
}
