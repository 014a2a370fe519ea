// Safe access to the web view's local and session storage. Reads that fail or
// find nothing yield null; failed writes are dropped (storage may be missing
// while prerendering, blocked, or full).

type Area = 'localStorage' | 'sessionStorage'

function area(name: Area): Storage | null {
  try {
    return (globalThis as Record<Area, Storage | undefined>)[name] ?? null
  } catch {
    return null
  }
}

function read(name: Area, key: string): string | null {
  try {
    return area(name)?.getItem(key) ?? null
  } catch {
    return null
  }
}

/** Like `read`, but yields `unavailable` when storage is missing or throws (an absent key is still null). */
function readOr<T>(name: Area, key: string, unavailable: T): string | null | T {
  try {
    const storage = area(name)
    return storage ? storage.getItem(key) : unavailable
  } catch {
    return unavailable
  }
}

function write(name: Area, key: string, value: string): void {
  try {
    area(name)?.setItem(key, value)
  } catch {
    // Full or blocked storage: the value lives only in memory this time.
  }
}

function remove(name: Area, key: string): void {
  try {
    area(name)?.removeItem(key)
  } catch {
    // Nothing to do when storage cannot be reached.
  }
}

export const readLocal = (key: string) => read('localStorage', key)
export const readLocalOr = <T>(key: string, unavailable: T) => readOr('localStorage', key, unavailable)
export const writeLocal = (key: string, value: string) => write('localStorage', key, value)
export const removeLocal = (key: string) => remove('localStorage', key)
export const readSession = (key: string) => read('sessionStorage', key)
export const writeSession = (key: string, value: string) => write('sessionStorage', key, value)
export const removeSession = (key: string) => remove('sessionStorage', key)
