// Where to go after signing in. Only a path of this interface is accepted: it
// begins with a single "/". "//host" and "/\host" are refused, since browsers
// read both as an address on another site.
import { paths } from './paths'

/** `value` when it is an in-app path, else null. */
export function inAppPath(value: unknown): string | null {
  if (typeof value !== 'string' || !value.startsWith('/')) return null
  return value[1] === '/' || value[1] === '\\' ? null : value
}

/** The `redirect` query as the place to go after signing in; the store otherwise. */
export function returnTarget(redirect: unknown): string {
  return inAppPath(redirect) ?? paths.books
}
