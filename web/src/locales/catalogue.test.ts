import { describe, expect, it } from 'vitest'
import { createI18n } from 'vue-i18n'
import accountEn from './account.en.json'
import accountFa from './account.fa.json'
import adminEn from './admin.en.json'
import adminFa from './admin.fa.json'
import mainEn from './en.json'
import mainFa from './fa.json'
import pagesEn from './pages.en.json'
import pagesFa from './pages.fa.json'
import introEn from './intro.en.json'
import introFa from './intro.fa.json'
import readerEn from './reader.en.json'
import readerFa from './reader.fa.json'
import { quotedInSources } from '@/testing/sources'

// Each language's catalogue is its main part and its sections, loaded apart at run time.
const en = { ...mainEn, ...adminEn, ...pagesEn, ...accountEn, ...readerEn, ...introEn }
const fa = { ...mainFa, ...adminFa, ...pagesFa, ...accountFa, ...readerFa, ...introFa }

type Tree = { [key: string]: string | Tree }

function flatten(tree: Tree, prefix = ''): Map<string, string> {
  const out = new Map<string, string>()
  for (const [name, value] of Object.entries(tree)) {
    const key = prefix ? `${prefix}.${name}` : name
    if (typeof value === 'string') out.set(key, value)
    else for (const [k, v] of flatten(value, key)) out.set(k, v)
  }
  return out
}

function placeholders(text: string): string[] {
  return [...new Set([...text.matchAll(/\{\s*([A-Za-z_]\w*)\s*\}/g)].map((m) => m[1]))].sort()
}

const english = flatten(en)
const persian = flatten(fa)

const GROUPS = [
  'app',
  'appUpdate',
  'appIntro',
  'landing',
  'nav',
  'admin',
  'auth',
  'help',
  'terms',
  'store',
  'library',
  'cart',
  'packages',
  'wallet',
  'reader',
  'bookmarks',
  'notes',
  'profile',
  'appsPage',
  'common',
  'settings',
  'errors',
]

const PLACEHOLDER_NAMES = new Set([
  'amount',
  'count',
  'current',
  'domain',
  'email',
  'from',
  'latest',
  'n',
  'name',
  'num',
  'other',
  'pages',
  'percent',
  'phone',
  'price',
  'seconds',
  'size',
  'title',
  'to',
  'total',
  'version',
])

// Texts that read the same in both languages on purpose: sample input, and the
// package screen's three fallback failures, which the console shows in English.
const SAME_IN_BOTH = new Set([
  'auth.mobilePlaceholder',
  'profile.phonePlaceholder',
  'admin.physicalUrlPlaceholder',
  'admin.failedToLoadPackages',
  'admin.failedToSavePackage',
  'admin.failedToDeletePackage',
])

describe('message catalogues', () => {
  it('hold exactly the same keys in Persian and English', () => {
    const onlyEnglish = [...english.keys()].filter((k) => !persian.has(k))
    const onlyPersian = [...persian.keys()].filter((k) => !english.has(k))
    expect({ onlyEnglish, onlyPersian }).toEqual({ onlyEnglish: [], onlyPersian: [] })
    expect(Object.keys(en)).toEqual(Object.keys(fa))
    expect(Object.keys(en).sort()).toEqual([...GROUPS].sort())
  })

  it('use the same placeholders per key, from the known names only', () => {
    const mismatched = [...english].filter(
      ([k, text]) => placeholders(text).join() !== placeholders(persian.get(k) ?? '').join(),
    )
    expect(mismatched.map(([k]) => k)).toEqual([])
    const unknown = [...english.values(), ...persian.values()]
      .flatMap(placeholders)
      .filter((p) => !PLACEHOLDER_NAMES.has(p))
    expect(unknown).toEqual([])
  })

  it('have no empty texts and no English left untranslated', () => {
    const empty = [...english, ...persian]
      .filter(([, text]) => text.trim() === '' && text !== '.')
      .map(([k]) => k)
    expect(empty).toEqual([])
    const untranslated = [...english]
      .filter(([k, text]) => persian.get(k) === text && !SAME_IN_BOTH.has(k))
      .map(([k]) => k)
    expect(untranslated).toEqual([])
  })

  it('name the product as Quillmere in English and کوئیلمر in Persian', () => {
    expect(en.app.title).toBe('Quillmere')
    expect(fa.app.title).toBe('کوئیلمر')
    // The only Latin product name in Persian is inside the macOS shell command.
    const latinInPersian = [...persian].filter(
      ([k, text]) => text.includes('Quillmere') && k !== 'appsPage.macosDesc',
    )
    expect(latinInPersian.map(([k]) => k)).toEqual([])
  })

  it('render every text as written, with only its placeholders replaced', () => {
    // Catches texts that the message syntax would misread (linked "@", plural "|", stray braces).
    const i18n = createI18n({
      legacy: false,
      locale: 'en',
      messages: { en, fa },
      warnHtmlMessage: false,
      missingWarn: false,
    })
    const wrong: string[] = []
    for (const [locale, table] of [
      ['en', english],
      ['fa', persian],
    ] as const) {
      i18n.global.locale.value = locale
      for (const [key, text] of table) {
        const args = Object.fromEntries(placeholders(text).map((p) => [p, `<${p}>`]))
        const expected = text.replace(/\{\s*([A-Za-z_]\w*)\s*\}/g, (_, p: string) => `<${p}>`)
        if (i18n.global.t(key, args) !== expected) wrong.push(`${locale}:${key}`)
      }
    }
    expect(wrong).toEqual([])
  })

  it.each([['help'], ['terms']] as const)(
    'give every %s section a heading and at least one paragraph',
    (group) => {
      const sections = Object.entries(en[group]).filter(([, v]) => typeof v === 'object')
      expect(sections.length).toBeGreaterThan(3)
      for (const [, section] of sections) {
        const leaves = Object.keys(section as Tree)
        expect(leaves).toContain('heading')
        expect(leaves).toContain('p1')
        expect(leaves.every((l) => /^(heading|p\d+|b\d+)$/.test(l))).toBe(true)
      }
    },
  )

  it('hold, in both languages, every key the sources name', () => {
    const keyLike = new RegExp(`^(${GROUPS.join('|')})\\.[A-Za-z0-9_.]+[A-Za-z0-9_]$`)
    const named = quotedInSources(keyLike)
    expect(named.size).toBeGreaterThan(500)
    const missing = [...named]
      .filter(([key]) => !english.has(key) || !persian.has(key))
      .map(([key, file]) => `${key} (${file})`)
    expect(missing).toEqual([])
  })

  it('give the terms page its title and date line', () => {
    expect(en.terms.title).toBe('Terms & Conditions')
    expect(typeof fa.terms.updated).toBe('string')
  })

  it.each([
    ['main', mainEn, mainFa],
    ['admin', adminEn, adminFa],
    ['pages', pagesEn, pagesFa],
    ['account', accountEn, accountFa],
    ['reader', readerEn, readerFa],
    ['intro', introEn, introFa],
  ])('keep the %s part of both languages to the same groups', (_part, english, persian) => {
    expect(Object.keys(persian).sort()).toEqual(Object.keys(english).sort())
  })
})
