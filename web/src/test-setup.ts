// Unit tests switch languages synchronously; both catalogues are present from the start.
import { loadLocaleMessages } from '@/plugins/i18n'

await loadLocaleMessages('en')
