// The message catalogue and its translator. Persian is the default language and
// English the fallback: a key missing in the current language comes from English,
// and a key missing in both is returned as written.
//
// The catalogues are JSON (src/locales), compiled into message functions when
// the interface is built, so the message compiler is not shipped. Persian, the
// language of the prerendered pages, is part of the first load; English is
// fetched when it is first needed (`loadLocaleMessages`). The texts that the
// store page never shows (the console's, the public pages' long texts, the
// account and wallet screens', the reader's and the app introduction's) are
// separate sections, fetched with the routes that read them (`withCatalogueSection`).
// In the texts {name} is a placeholder, and the characters @ | { } must be
// written as literals such as {'@'} when meant as text.
//
// The instance is a module-level singleton so that stores and other code outside
// components translate with the same, current language as the screens do.
import type { App } from 'vue'
import { createI18n } from 'vue-i18n'
import fa from '@/locales/fa.json'

/** The shape of the main catalogue part every language shares: the same groups and keys, text leaves. */
export type MessageSchema = typeof fa

/** The language used when nothing (readable) is stored. */
export const DEFAULT_LOCALE = 'fa'

/** The language that fills in keys missing from the current one. */
export const FALLBACK_LOCALE = 'en'

/** The languages with a catalogue of their own. */
export const SUPPORTED_LOCALES = ['fa', 'en'] as const

/** Named arguments that fill a text's {placeholders}. */
export type MessageArgs = Record<string, unknown>

export const i18n = createI18n<[MessageSchema], string, false>({
  legacy: false,
  globalInjection: true,
  locale: DEFAULT_LOCALE,
  fallbackLocale: FALLBACK_LOCALE,
  // A copy: loading sections merges into the language's messages, never into the imported module.
  messages: { fa: structuredClone(fa) },
  // A stored language without a catalogue of its own reads English on purpose;
  // warnings for it would only fill the console.
  missingWarn: false,
  fallbackWarn: false,
  // One text is an HTML sample shown as a field placeholder; texts are never rendered as HTML.
  warnHtmlMessage: false,
})

type Messages = { default: Record<string, unknown> }
type CatalogueLanguage = (typeof SUPPORTED_LOCALES)[number]

/**
 * Parts of a catalogue that only some screens read: the console's texts, the
 * public pages', the account's (wallet, profile, apps), the reader's (with the
 * bookmarks and notes screens) and the app introduction's.
 */
export type CatalogueSection = 'admin' | 'pages' | 'account' | 'reader' | 'intro'

/** Where each part lives; the main Persian part is already in the first load. */
const CATALOGUE_PARTS: Record<
  CatalogueLanguage,
  Record<'main' | CatalogueSection, () => Promise<Messages>>
> = {
  fa: {
    main: async () => ({ default: fa }),
    admin: () => import('@/locales/admin.fa.json'),
    pages: () => import('@/locales/pages.fa.json'),
    account: () => import('@/locales/account.fa.json'),
    reader: () => import('@/locales/reader.fa.json'),
    intro: () => import('@/locales/intro.fa.json'),
  },
  en: {
    main: () => import('@/locales/en.json'),
    admin: () => import('@/locales/admin.en.json'),
    pages: () => import('@/locales/pages.en.json'),
    account: () => import('@/locales/account.en.json'),
    reader: () => import('@/locales/reader.en.json'),
    intro: () => import('@/locales/intro.en.json'),
  },
}

/** Loaded parts as "language:part". */
const loadedParts = new Set<string>(['fa:main'])
const wantedSections = new Set<CatalogueSection>()

async function loadPart(language: CatalogueLanguage, part: 'main' | CatalogueSection): Promise<void> {
  const id = `${language}:${part}`
  if (loadedParts.has(id)) return
  const messages = (await CATALOGUE_PARTS[language][part]()).default
  i18n.global.mergeLocaleMessage(language, messages)
  loadedParts.add(id)
}

const loadedLanguages = () => SUPPORTED_LOCALES.filter((language) => loadedParts.has(`${language}:main`))

/**
 * Make sure the texts that `code` reads are present: its own catalogue, or the
 * English fallback for a code without one, with every section asked for so far.
 * Call before switching to `code`.
 */
export async function loadLocaleMessages(code: string): Promise<void> {
  const language: CatalogueLanguage = code === 'fa' || code === 'en' ? code : FALLBACK_LOCALE
  await loadPart(language, 'main')
  await Promise.all([...wantedSections].map((section) => loadPart(language, section)))
}

/** Make sure a section's texts are present in every language loaded so far (and later ones). */
export async function loadCatalogueSection(section: CatalogueSection): Promise<void> {
  wantedSections.add(section)
  await Promise.all(loadedLanguages().map((language) => loadPart(language, section)))
}

/** A route's component loaded together with the catalogue section it reads. */
export async function withCatalogueSection<T>(section: CatalogueSection, component: Promise<T>): Promise<T> {
  const [loaded] = await Promise.all([component, loadCatalogueSection(section)])
  return loaded
}

/** Translate `key` in the current language, filling its named placeholders. */
export function t(key: string, args?: MessageArgs): string {
  return args ? i18n.global.t(key, args) : i18n.global.t(key)
}

/** True when `key` names a text of the current language or of the fallback. */
export function hasMessage(key: string): boolean {
  const te = i18n.global.te as (key: string, locale?: string) => boolean
  return te(key, currentLocale()) || te(key, FALLBACK_LOCALE)
}

/** The translator's current language code. */
export function currentLocale(): string {
  return i18n.global.locale.value
}

/**
 * Switch the translator's language. Codes without a catalogue are accepted and
 * read English through the fallback.
 */
export function setI18nLocale(code: string): void {
  // The locale ref is typed to the known catalogues; any code is valid at run time.
  ;(i18n.global.locale as { value: string }).value = code
}

/** Install the translator into the application (`$t` in every template). */
export function install(app: App): void {
  app.use(i18n)
}

export default i18n
