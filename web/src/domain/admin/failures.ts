// What a failed request says when the service said nothing: one that got no
// answer at all (a dropped connection) carries the transport's own message,
// which the purchase report and the cover upload show before their fallback.
//   errorMessage(error, transportMessage(error) ?? t('common.error'))

/** The transport's own message of a failure, or null when it has none. */
export function transportMessage(error: unknown): string | null {
  return error instanceof Error && error.message ? error.message : null
}
