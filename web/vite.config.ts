// Build settings come from the environment so that one source tree can be built
// for any site origin: SITE_ORIGIN (the service the interface talks to),
// QUILLMERE_API_BASE (defaults to SITE_ORIGIN/api), QUILLMERE_FALLBACK_ORIGIN
// (used when neither yields an origin; defaults to SITE_ORIGIN) and
// QUILLMERE_OUT_DIR (where the build goes; tests build into their own folder).
// The public pages are prerendered and listed in the build's sitemap.xml.
import { resolve } from 'node:path'
import { fileURLToPath, URL } from 'node:url'
import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import tailwindcss from '@tailwindcss/vite'
import VueI18nPlugin from '@intlify/unplugin-vue-i18n/vite'
import { projectVersion } from './scripts/project-version.mjs'
import { siteFiles } from './scripts/site-files.mjs'
import { withImportPreloads } from './scripts/preload-imports.mjs'

const outDir = process.env.QUILLMERE_OUT_DIR || 'dist'
const PRERENDERED_PATHS = ['/', '/books', '/help', '/login', '/register', '/terms']

const siteOrigin = (process.env.SITE_ORIGIN || 'http://127.0.0.1:8787').replace(/\/+$/, '')
const apiBase = (process.env.QUILLMERE_API_BASE || `${siteOrigin}/api`).replace(/\/+$/, '')
const fallbackOrigin = (process.env.QUILLMERE_FALLBACK_ORIGIN || siteOrigin).replace(/\/+$/, '')

export default defineConfig({
  plugins: [
    vue(),
    tailwindcss(),
    // The catalogues become message functions at build time, so the runtime-only
    // translator (without its message compiler) is shipped. Unit tests read the
    // plain JSON through the full translator instead.
    process.env.VITEST
      ? null
      : VueI18nPlugin({
          include: [fileURLToPath(new URL('./src/locales/*.json', import.meta.url))],
          runtimeOnly: true,
          dropMessageCompiler: true,
          compositionOnly: true,
          fullInstall: false,
          strictMessage: false,
          escapeHtml: false,
        }),
    siteFiles(siteOrigin, PRERENDERED_PATHS, projectVersion()),
  ],
  resolve: {
    alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) },
  },
  define: {
    __SITE_ORIGIN__: JSON.stringify(siteOrigin),
    __API_BASE__: JSON.stringify(apiBase),
    __FALLBACK_SITE_ORIGIN__: JSON.stringify(fallbackOrigin),
    __APP_VERSION__: JSON.stringify(projectVersion()),
    // Every component is written with setup(): Vue's options API can go.
    __VUE_OPTIONS_API__: false,
    // vue-i18n runs in composition mode only, and no template uses its components
    // or its directive; these flags let the bundler drop the rest.
    __VUE_I18N_FULL_INSTALL__: false,
    __VUE_I18N_LEGACY_API__: false,
    __INTLIFY_PROD_DEVTOOLS__: false,
  },
  build: {
    outDir,
    emptyOutDir: true,
  },
  server: { port: 5173, strictPort: true },
  ssgOptions: {
    formatting: 'none',
    dirStyle: 'nested',
    // The public pages served as static documents (lang "fa", dir "rtl" from the
    // head manager); everything else, including the "/index.html" alias the
    // desktop window opens, is rendered in the page.
    includedRoutes: (paths) => paths.filter((path) => PRERENDERED_PATHS.includes(path)),
    onPageRendered: (_route, html) =>
      withImportPreloads(html, resolve(fileURLToPath(new URL('.', import.meta.url)), outDir, 'assets')),
  },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.ts'],
    setupFiles: ['src/test-setup.ts'],
    // Tests that wait for a mounted screen need room on a busy two-core machine.
    testTimeout: 20_000,
    reporters: ['default', 'junit'],
    outputFile: { junit: `${process.env.QUILLMERE_TEST_RESULTS || '../build/test-results'}/vitest.xml` },
  },
})
