// Test helpers that make the current window look like the native host.
import { vi, type Mock } from 'vitest'

type InvokeHandler = (command: string, args?: Record<string, unknown>) => Promise<unknown>

/** Install a fake call bridge; returns the mock that records every call. */
export function installNativeHost(handler: InvokeHandler = async () => null): Mock<InvokeHandler> {
  const invoke = vi.fn(handler)
  ;(window as { __QUILLMERE_IPC__?: unknown }).__QUILLMERE_IPC__ = { invoke }
  return invoke
}

/** Remove the fake bridge and programming object again. */
export function removeNativeHost(): void {
  const host = window as { __QUILLMERE_IPC__?: unknown; __QUILLMERE__?: unknown }
  delete host.__QUILLMERE_IPC__
  delete host.__QUILLMERE__
}

/** Pretend the browser reports this user agent. */
export function setUserAgent(agent: string): void {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(agent)
}

/** User agents of the systems the update check tells apart. */
export const USER_AGENTS = {
  mac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_4) AppleWebKit/605.1.15',
  windows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36',
  android: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36',
  linuxWindow:
    'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/60.5 Safari/605.1.15 Quillmere/0.3.1',
} as const
