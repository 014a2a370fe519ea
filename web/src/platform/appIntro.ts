// The first-run introduction's flag in local storage. Storage that is missing
// or throws counts as "seen", so a window without storage goes straight to sign-in.
import { readLocalOr, writeLocal } from './storage'

/** Local storage key: "1" once the first-run introduction has been seen. */
export const INTRO_SEEN_KEY = 'quillmere_app_intro_v1'

/** True when the introduction was seen, or when local storage cannot be read. */
export function hasSeenIntro(): boolean {
  return readLocalOr(INTRO_SEEN_KEY, '1') === '1'
}

/** Remember that the introduction was seen; a failing storage is ignored. */
export function markIntroSeen(): void {
  writeLocal(INTRO_SEEN_KEY, '1')
}
