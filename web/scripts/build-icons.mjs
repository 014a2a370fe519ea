// Writes the Material Design Icons glyphs the screens name, taken from
// @iconify-json/mdi, so the bundle carries only those glyphs instead of the whole
// set: src/assets/mdi-shell.json holds the ones the shell, the store and the
// prerendered pages draw (part of the first load), src/assets/mdi-more.json the rest (fetched after it).
// Run by the build and test scripts (`node scripts/build-icons.mjs`).
import { readFileSync, writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { fileURLToPath } from 'node:url'

const ICON_NAMES = [
  'account',
  'account-group-outline',
  'account-outline',
  'account-plus-outline',
  'account-star-outline',
  'alert',
  'alert-circle',
  'alert-circle-outline',
  'android',
  'apple',
  'arrow-left',
  'arrow-right',
  'axis-arrow',
  'book-open-blank-variant',
  'book-open-outline',
  'book-open-page-variant-outline',
  'book-open-variant',
  'book-outline',
  'book-search-outline',
  'bookmark-outline',
  'bookshelf',
  'cart-check',
  'cart-outline',
  'cart-plus',
  'cash',
  'cash-multiple',
  'cash-plus',
  'cash-refund',
  'cellphone',
  'cellphone-arrow-down',
  'chart-bar',
  'chart-box-outline',
  'check',
  'check-circle',
  'check-circle-outline',
  'chevron-down',
  'chevron-left',
  'chevron-right',
  'chevron-up',
  'close',
  'close-circle',
  'cloud-upload-outline',
  'credit-card-outline',
  'delete',
  'delete-sweep',
  'download',
  'earth',
  'eraser',
  'eye-off-outline',
  'eye-outline',
  'file-image-outline',
  'file-pdf-box',
  'file-upload',
  'folder-outline',
  'form-textbox',
  'format-list-numbered',
  'fountain-pen-tip',
  'fullscreen',
  'fullscreen-exit',
  'headset',
  'help-circle-outline',
  'history',
  'home-outline',
  'hospital-box-outline',
  'human-male',
  'image',
  'image-outline',
  'information-outline',
  'instagram',
  'key-variant',
  'lightning-bolt',
  'lightning-bolt-outline',
  'linkedin',
  'linux',
  'loading',
  'lock',
  'lock-open',
  'login',
  'logout',
  'magnify',
  'magnify-minus',
  'magnify-plus',
  'magnify-plus-outline',
  'map-marker-radius-outline',
  'marker',
  'menu',
  'microsoft-windows',
  'minus',
  'needle',
  'note-text-outline',
  'package-variant',
  'pencil',
  'pencil-outline',
  'pill',
  'plus',
  'power',
  'receipt-text-outline',
  'redo',
  'shield-check-outline',
  'shield-crown',
  'shield-crown-outline',
  'sort-alphabetical-ascending',
  'sort-numeric-ascending',
  'sort-numeric-descending',
  'sort-variant',
  'star',
  'star-check',
  'star-outline',
  'star-plus',
  'stethoscope',
  'store-outline',
  'swap-horizontal',
  'tag-outline',
  'target',
  'telegram',
  'text-box-outline',
  'tooth',
  'tooth-outline',
  'translate',
  'trash-can-outline',
  'undo',
  'wallet-outline',
  'weather-night',
  'weather-sunny',
  'web',
]

/** Drawn by the layouts, the navigation, the store screen and the prerendered pages (which
 *  draw their glyphs into the HTML), so part of the first load. */
const SHELL_ICON_NAMES = [
  'account',
  'account-group-outline',
  'account-outline',
  'account-plus-outline',
  'account-star-outline',
  'book-open-outline',
  'book-open-variant',
  'book-outline',
  'book-search-outline',
  'cart-outline',
  'cellphone',
  'cellphone-arrow-down',
  'chart-bar',
  'download',
  'chevron-left',
  'chevron-right',
  'folder-outline',
  'home-outline',
  'loading',
  'login',
  'logout',
  'magnify',
  'note-text-outline',
  'package-variant',
  'receipt-text-outline',
  'shield-crown',
  'shield-crown-outline',
  'sort-alphabetical-ascending',
  'sort-numeric-ascending',
  'sort-numeric-descending',
  'sort-variant',
  'star',
  'star-outline',
  'store-outline',
  'tag-outline',
  'tooth',
  'tooth-outline',
  'translate',
  'wallet-outline',
  'weather-night',
  'weather-sunny',
]

const require = createRequire(import.meta.url)
const set = JSON.parse(readFileSync(require.resolve('@iconify-json/mdi/icons.json'), 'utf8'))

/** The SVG body of `name`, following plain aliases; transformed aliases are refused. */
function bodyOf(name, seen = new Set()) {
  if (seen.has(name)) throw new Error(`alias loop at mdi:${name}`)
  seen.add(name)
  const icon = set.icons[name]
  if (icon) return icon.body
  const alias = set.aliases?.[name]
  if (!alias) throw new Error(`mdi:${name} is not in @iconify-json/mdi`)
  if (alias.rotate || alias.hFlip || alias.vFlip) throw new Error(`mdi:${name} is a transformed alias`)
  return bodyOf(alias.parent, seen)
}

if (new Set(ICON_NAMES).size !== ICON_NAMES.length) throw new Error('duplicate icon name')
for (const name of SHELL_ICON_NAMES)
  if (!ICON_NAMES.includes(name)) throw new Error(`shell icon ${name} is not in ICON_NAMES`)

/** Writes one part of the set, only when it changed (so the build does not see a new file). */
function writePart(file, names) {
  const icons = {}
  for (const name of [...names].sort()) icons[name] = { body: bodyOf(name) }
  const output = { prefix: 'mdi', width: set.width ?? 24, height: set.height ?? 24, icons }
  const target = fileURLToPath(new URL(`../src/assets/${file}`, import.meta.url))
  const text = `${JSON.stringify(output, null, 1)}\n`
  let previous = ''
  try {
    previous = readFileSync(target, 'utf8')
  } catch {
    // first run
  }
  if (previous !== text) writeFileSync(target, text)
}

writePart('mdi-shell.json', SHELL_ICON_NAMES)
writePart(
  'mdi-more.json',
  ICON_NAMES.filter((name) => !SHELL_ICON_NAMES.includes(name)),
)
console.log(
  `icons: ${SHELL_ICON_NAMES.length} in the first load, ${ICON_NAMES.length - SHELL_ICON_NAMES.length} after it`,
)
