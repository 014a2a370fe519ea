// The store container. Stores build themselves from local storage on the
// client; no store state is embedded into prerendered pages.
import { createPinia } from 'pinia'
import type { BootModule } from './types'

export const install: BootModule = ({ app }) => {
  app.use(createPinia())
}
