// What a failed request says when the service said nothing: one that got no
// answer at all (a dropped connection) carries the transport's own message,
// which the purchase report and the cover upload show before their fallback.
//   errorMessage(error, transportMessage(error) ?? t('common.error'))

/** The transport's own message of a failure, or null when it has none. */
export function transportMessage(error: unknown): string | null {
  return error instanceof Error && error.message ? error.message : null
}

/**
 * The reasons a validation list gives (each entry's `msg`, or the entry when it
 * is text), joined by ", "; null when the list gives none (it is empty, or its
 * entries carry no text).
 */
export function listedReasons(detail: unknown): string | null {
  if (!Array.isArray(detail)) return null
  const reasons = detail
    .map((entry) => (entry && typeof entry === 'object' ? (entry as { msg?: unknown }).msg : entry))
    .filter((reason): reason is string | number => typeof reason === 'string' || typeof reason === 'number')
    .map((reason) => String(reason).trim())
    .filter(Boolean)
  return reasons.length ? reasons.join(', ') : null
}
