// The store container, and the API client's link to the stores that own the
// session. Stores build themselves from local storage on the client; no store
// state is embedded into prerendered pages.
import { createPinia } from 'pinia'
import { connectApiClient } from '@/stores/session'
import type { BootModule } from './types'

export const install: BootModule = ({ app }) => {
  const pinia = createPinia()
  app.use(pinia)
  connectApiClient(pinia)
}
