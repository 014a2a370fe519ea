// The message catalogue and the translator.
import { install as installCatalogue } from '@/plugins/i18n'
import type { BootModule } from './types'

export const install: BootModule = ({ app }) => {
  installCatalogue(app)
}
