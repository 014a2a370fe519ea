// Client-only marks and preferences on the document root: the Android class
// (raises the safe-area insets), then the stored language and theme.
import { isNativeHost } from '@/platform'
import { useLocaleStore } from '@/stores/locale'
import { useThemeStore } from '@/stores/theme'
import type { BootModule } from './types'

export const install: BootModule = async () => {
  if (import.meta.env.SSR) return
  if (isNativeHost() && /android/i.test(navigator.userAgent ?? '')) {
    document.documentElement.classList.add('native-android')
  }
  useThemeStore().initialize()
  // The screen mounts only once the stored language's texts are there.
  await useLocaleStore().initialize()
}
