// The running version of the app: what the native host reports once asked,
// else the version built into the interface. Also version parsing and
// comparison for the update check.
//
//   await refreshAppVersion()          // at boot
//   headers['X-…-Version'] = getCurrentVersion()
import { BUILD_VERSION } from '@/constants/build'
import { isNativeHost } from './index'

let runningVersion: string | null = null

/** The running version: asked from the host inside it, else the build version. Never rejects. */
export async function getAppVersion(): Promise<string> {
  if (isNativeHost()) {
    try {
      const { hostAppVersion } = await import('./bridge')
      const answer = await hostAppVersion()
      const text = answer === null || answer === undefined ? '' : String(answer)
      if (text) {
        runningVersion = text
        return text
      }
    } catch (error) {
      console.warn('app version query failed', error)
    }
  }
  runningVersion = BUILD_VERSION
  return BUILD_VERSION
}

/** The remembered running version, or the build version until one was read. */
export function getCurrentVersion(): string {
  return runningVersion ?? BUILD_VERSION
}

/** Read the running version again and remember it (called at boot). */
export function refreshAppVersion(): Promise<string> {
  return getAppVersion()
}

export type ParsedVersion = [major: number, minor: number, patch: number]

/**
 * Read "major.minor.patch": anything from the first "+" or "-" on is ignored,
 * each piece is read by its leading digits ("3rc1" is 3), missing pieces are 0
 * and pieces beyond the third are dropped. Null when any piece has no number.
 */
export function parseVersion(value: unknown): ParsedVersion | null {
  if (typeof value !== 'string' || !value) return null
  const core = value.trim().split(/[+-]/, 1)[0] ?? ''
  const numbers: number[] = []
  for (const piece of core.split('.')) {
    const number = Number.parseInt(piece, 10)
    if (Number.isNaN(number) || number < 0) return null
    numbers.push(number)
  }
  while (numbers.length < 3) numbers.push(0)
  return [numbers[0]!, numbers[1]!, numbers[2]!]
}

/** Positive when `remote` is newer than `running`, negative when older; 0 when equal or unreadable. */
export function compareVersions(remote: unknown, running: unknown): number {
  const a = parseVersion(remote)
  const b = parseVersion(running)
  if (!a || !b) return 0
  for (let index = 0; index < 3; index += 1) {
    if (a[index] !== b[index]) return a[index]! - b[index]!
  }
  return 0
}
