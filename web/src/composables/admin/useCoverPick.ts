// The cover picked in a console form, compressed before it is kept (see
// coverCompression). Compressing takes a moment; `settled` lets a save wait
// for the latest pick instead of going without it, and a pick that finishes
// after a newer one (or after `clear`) is dropped.
//   const cover = useCoverPick(); cover.pick(file); await cover.settled(); upload(cover.chosen.value)
import { shallowRef } from 'vue'
import { compressCover } from '@/domain/admin/coverCompression'

export function useCoverPick(onChosen: (file: File) => void = () => {}) {
  const chosen = shallowRef<File | null>(null)
  let picks = 0
  let ready: Promise<void> = Promise.resolve()

  /** Compress `file` and keep it, unless another pick or a clear comes first. */
  function pick(file: File | null): Promise<void> {
    if (!file) return ready
    const mine = ++picks
    ready = compressCover(file).then((cover) => {
      if (mine !== picks) return
      chosen.value = cover
      onChosen(cover)
    })
    return ready
  }

  /** Forget the picked cover, and any compression still running. */
  function clear(): void {
    picks++
    chosen.value = null
    ready = Promise.resolve()
  }

  /** Resolves once the latest pick is kept. */
  function settled(): Promise<void> {
    return ready
  }

  return { chosen, pick, clear, settled }
}
