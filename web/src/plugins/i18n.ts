// The message catalogue and its translator. Persian is the default language and
// English the fallback: a key missing in the current language comes from English,
// and a key missing in both is returned as written.
//
// The catalogues are JSON (src/locales), compiled into message functions when
// the interface is built, so the message compiler is not shipped. Persian, the
// language of the prerendered pages, is part of the first load; English is
// fetched when it is first needed (`loadLocaleMessages`).
// In the texts {name} is a placeholder, and the characters @ | { } must be
// written as literals such as {'@'} when meant as text.
//
// The instance is a module-level singleton so that stores and other code outside
// components translate with the same, current language as the screens do.
import type { App } from 'vue'
import { createI18n } from 'vue-i18n'
import fa from '@/locales/fa.json'

/** The shape every catalogue shares: the same groups and keys, text leaves. */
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
  messages: { fa },
  // A stored language without a catalogue of its own reads English on purpose;
  // warnings for it would only fill the console.
  missingWarn: false,
  fallbackWarn: false,
  // One text is an HTML sample shown as a field placeholder; texts are never rendered as HTML.
  warnHtmlMessage: false,
})

/** Catalogues fetched on demand; Persian is always present. */
const LAZY_CATALOGUES: Record<string, () => Promise<{ default: MessageSchema }>> = {
  en: () => import('@/locales/en.json'),
}

const loadedCatalogues = new Set<string>([DEFAULT_LOCALE])

/**
 * Make sure the texts that `code` reads are present: its own catalogue, or the
 * English fallback for a code without one. Call before switching to `code`.
 */
export async function loadLocaleMessages(code: string): Promise<void> {
  const catalogue = Object.hasOwn(LAZY_CATALOGUES, code) || code === DEFAULT_LOCALE ? code : FALLBACK_LOCALE
  if (loadedCatalogues.has(catalogue)) return
  const messages = (await LAZY_CATALOGUES[catalogue]!()).default
  i18n.global.setLocaleMessage(catalogue, messages)
  loadedCatalogues.add(catalogue)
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

/** One section of the help or terms page, as message keys. */
export interface PageSection {
  id: string
  heading: string
  paragraphs: string[]
  bullets: string[]
}

/**
 * The sections of the help or terms page in catalogue order: each section's
 * heading key, then its paragraph keys (p1, p2…) and bullet keys (b1, b2…) in
 * number order. Both catalogues share these keys.
 */
export function pageSections(group: 'help' | 'terms'): PageSection[] {
  const byNumber = (a: string, b: string) => Number(a.slice(1)) - Number(b.slice(1))
  const entries: [string, unknown][] = Object.entries(fa[group])
  return entries
    .filter((entry): entry is [string, Record<string, string>] => typeof entry[1] === 'object')
    .map(([id, section]) => {
      const leaves = Object.keys(section)
      const pick = (letter: string) =>
        leaves
          .filter((leaf) => new RegExp(`^${letter}\\d+$`).test(leaf))
          .sort(byNumber)
          .map((leaf) => `${group}.${id}.${leaf}`)
      return { id, heading: `${group}.${id}.heading`, paragraphs: pick('p'), bullets: pick('b') }
    })
}

/** Install the translator into the application (`$t` in every template). */
export function install(app: App): void {
  app.use(i18n)
}

export default i18n
