// Listener lists for the moments other reader parts build on (page changed,
// opened, page image loaded, closing). Adding inside a component or effect scope
// removes the listener again when that scope ends.
import { getCurrentScope, onScopeDispose } from 'vue'

export interface Hook<Args extends unknown[]> {
  on(listener: (...args: Args) => void): () => void
  emit(...args: Args): void
}

export function createHook<Args extends unknown[] = []>(): Hook<Args> {
  const listeners = new Set<(...args: Args) => void>()
  return {
    on(listener) {
      listeners.add(listener)
      const off = () => listeners.delete(listener)
      if (getCurrentScope()) onScopeDispose(off)
      return off
    },
    emit(...args) {
      for (const listener of [...listeners]) {
        try {
          listener(...args)
        } catch (error) {
          console.error('Reader listener failed:', error)
        }
      }
    },
  }
}
