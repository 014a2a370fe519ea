/// <reference types="vite/client" />

declare const __SITE_ORIGIN__: string
declare const __API_BASE__: string
declare const __FALLBACK_SITE_ORIGIN__: string
declare const __APP_VERSION__: string

declare module '*.vue' {
  import type { DefineComponent } from 'vue'
  const component: DefineComponent<object, object, unknown>
  export default component
}
