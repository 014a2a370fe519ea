// Client of the native host's call bridge. Loaded on first use only, so a
// browser never fetches it: callers import it dynamically after isNativeHost().
//
//   const { invoke } = await import('./bridge')
//   await invoke('open_url', { url })

interface CallBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>
}

function bridge(): CallBridge | null {
  if (typeof window === 'undefined') return null
  const candidate = (window as { __QUILLMERE_IPC__?: Partial<CallBridge> }).__QUILLMERE_IPC__
  return candidate && typeof candidate.invoke === 'function' ? (candidate as CallBridge) : null
}

/** Call a host command; resolves with its JSON result, rejects with the host's error (a plain string). */
export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const target = bridge()
  if (!target) return Promise.reject('native bridge unavailable')
  try {
    return Promise.resolve(target.invoke(command, args)) as Promise<T>
  } catch (error) {
    return Promise.reject(error)
  }
}

/** The link-opening plugin's `open`: hands an address to the system's default handler. */
export function shellOpen(path: string): Promise<void> {
  return invoke<void>('plugin:shell|open', { path })
}

/** The shell's application-version query. */
export function hostAppVersion(): Promise<unknown> {
  return invoke('plugin:app|version')
}
