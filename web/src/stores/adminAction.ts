// The frame every console store action runs in: busy while its request runs,
// the error text cleared first and set on failure, the failure never escaping
// to the screen. The user and book stores each hold their own busy flag and text.
//   return runAction(this, () => adminApi.deleteBook(id), serviceTextOr('errors.failedToDeleteBook'), false)
import { detailText } from '@/api/client'
import { t } from '@/plugins/i18n'

/** The part of a store the frame works on. */
export interface ActionState {
  loading: boolean
  error: string | null
}

/** The failure text of most actions: the service's `detail` text, else the catalogue message `fallbackKey`. */
export function serviceTextOr(fallbackKey: string): (error: unknown) => string {
  return (error) => detailText(error) ?? t(fallbackKey)
}

/** Run `request` in the frame; on failure its text goes to `state.error` and `failed` is returned. */
export async function runAction<T, F>(
  state: ActionState,
  request: () => Promise<T>,
  failureText: (error: unknown) => string,
  failed: F,
  logAs = '',
): Promise<T | F> {
  state.loading = true
  state.error = null
  try {
    return await request()
  } catch (error) {
    if (logAs) console.error(`[Admin] ${logAs} error:`, error)
    state.error = failureText(error)
    return failed
  } finally {
    state.loading = false
  }
}
