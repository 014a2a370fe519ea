// Mount options shared by the component tests: the real catalogue in English,
// a fresh store container and head manager, and the globally registered components.
import { createHead } from '@unhead/vue/client'
import { createPinia, setActivePinia, type Pinia } from 'pinia'
import { i18n, setI18nLocale } from '@/plugins/i18n'
import BrandLogo from '@/components/BrandLogo.vue'
import Icon from '@/components/Icon.vue'
import SearchInput from '@/components/SearchInput.vue'

export function testGlobals(pinia: Pinia = createPinia()) {
  setActivePinia(pinia)
  setI18nLocale('en')
  return {
    plugins: [i18n, pinia, createHead()],
    components: { Icon, BrandLogo, SearchInput },
  }
}
