// Makes a page believe it runs inside the desktop window: the page-to-host
// bridge exists and refuses every call, as a host without those commands would.
import type { Page } from '@playwright/test'

export async function simulateNativeHost(page: Page): Promise<void> {
  await page.addInitScript(() => {
    ;(window as { __QUILLMERE_IPC__?: unknown }).__QUILLMERE_IPC__ = {
      invoke: () => Promise.reject('unsupported in this test'),
    }
  })
}
