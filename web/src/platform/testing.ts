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
