// Page-view reporting for the public site (client only, never in the native host).
import { installAnalytics } from '@/platform/plausible'
import type { BootModule } from './types'

export const install: BootModule = ({ router }) => {
  if (!import.meta.env.SSR) installAnalytics(router)
}
