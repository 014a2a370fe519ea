// The route guard, installed before the first navigation.
import { installRouterGuards } from '@/router/guard'
import type { BootModule } from './types'

export const install: BootModule = ({ router }) => {
  installRouterGuards(router)
}
