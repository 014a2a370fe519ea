// Unit tests switch languages synchronously: every catalogue part is present from the start.
import { loadCatalogueSection, loadLocaleMessages } from '@/plugins/i18n'

await loadLocaleMessages('en')
await Promise.all(
  (['admin', 'pages', 'account', 'reader', 'intro'] as const).map((section) => loadCatalogueSection(section)),
)
