// The press ripple (client only).
import { installRipple } from '@/platform/ripple'
import type { BootModule } from './types'

export const install: BootModule = () => {
  if (!import.meta.env.SSR) installRipple()
}
