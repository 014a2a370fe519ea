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

/** A store whose list loads report their own failure beside the shared one. */
export interface ListState extends ActionState {
  /** Why the last list load failed; null once a load succeeds. */
  listError: string | null
}

/**
 * Numbers the loads of one list: each call hands out a check that stays true
 * only while no later load has started.
 *   const bookLoads = newestOnly(); const isNewest = bookLoads()
 */
export function newestOnly(): () => () => boolean {
  let latest = 0
  return () => {
    const mine = ++latest
    return () => mine === latest
  }
}

/**
 * A list load in the action frame whose answer, or failure, is applied only
 * while it is the newest: a slow answer to an older search never replaces the
 * list of a newer one, nor ends its busy state.
 */
export async function loadList<T>(
  state: ListState,
  isNewest: () => boolean,
  request: () => Promise<T>,
  apply: (answer: T) => void,
  failureText: (error: unknown) => string,
  logAs: string,
): Promise<void> {
  state.loading = true
  state.error = null
  try {
    const answer = await request()
    if (!isNewest()) return
    apply(answer)
    state.listError = null
  } catch (error) {
    if (!isNewest()) return
    console.error(`[Admin] ${logAs} error:`, error)
    state.error = state.listError = failureText(error)
  } finally {
    if (isNewest()) state.loading = false
  }
}
