// Components every screen may use without importing them.
import BrandLogo from '@/components/BrandLogo.vue'
import Icon from '@/components/Icon.vue'
import SearchInput from '@/components/SearchInput.vue'
import type { BootModule } from './types'

export const install: BootModule = ({ app }) => {
  app.component('Icon', Icon)
  app.component('BrandLogo', BrandLogo)
  app.component('SearchInput', SearchInput)
}

declare module 'vue' {
  interface GlobalComponents {
    Icon: typeof Icon
    BrandLogo: typeof BrandLogo
    SearchInput: typeof SearchInput
  }
}
