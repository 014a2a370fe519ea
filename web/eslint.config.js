// Lint rules for the interface. Physical left/right Tailwind classes are
// rejected: layouts use start/end so Persian and English mirror each other.
// Imports go one way, down the layers of README.md: screens (views, layouts,
// components) → composables and stores → domain → api → platform. Each layer
// below the screens is refused the layers above it; tests may reach anywhere.
import pluginVue from 'eslint-plugin-vue'
import { defineConfigWithVueTs, vueTsConfigs } from '@vue/eslint-config-typescript'
import skipFormatting from '@vue/eslint-config-prettier/skip-formatting'

const physicalClass = String.raw`(^|\s|:)(-?(ml|mr|pl|pr|left|right|border-l|border-r|rounded-l|rounded-r|rounded-tl|rounded-tr|rounded-bl|rounded-br|scroll-ml|scroll-mr)-|text-left|text-right|float-left|float-right)`

const SCREENS = [
  '@/views/*',
  '@/layouts/*',
  '@/components/*',
  '@/dialogs',
  '@/App.vue',
  '@/main',
  '@/modules/*',
  '@/router/routes',
  '@/router/guard',
]
const STATE = ['@/composables/*', '@/stores/*']
const DOMAIN = ['@/domain/*']
const API = ['@/api/*']
const PLATFORM = ['@/platform', '@/platform/*']

/** One layer's rule: its files may not import the groups above it, nor climb out of their folder with '../'. */
function layer(name, files, above) {
  return {
    name: `layers/${name}`,
    files,
    ignores: ['**/*.test.ts', 'src/test-setup.ts', 'src/testing/**', '**/testing.ts'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              group: above,
              message: `The ${name} layer may not import a layer above it (see web/README.md).`,
            },
            { group: ['../*'], message: "Import across folders with '@/…', so the layer rules can see it." },
          ],
        },
      ],
    },
  }
}

export default defineConfigWithVueTs(
  { ignores: ['dist/**', 'dist-e2e/**', 'node_modules/**', '.vite-ssg-temp/**'] },
  pluginVue.configs['flat/recommended'],
  vueTsConfigs.recommended,
  skipFormatting,
  {
    rules: {
      'vue/multi-word-component-names': 'off',
      'no-restricted-syntax': [
        'error',
        {
          selector: `VAttribute[key.name='class'] > VLiteral[value=/${physicalClass}/]`,
          message: 'Use logical classes (ms-, pe-, start-, text-start) instead of left/right ones.',
        },
      ],
    },
  },
  layer(
    'screen',
    ['src/views/**', 'src/layouts/**', 'src/components/**'],
    ['@/main', '@/modules/*', '@/router/routes', '@/router/guard'],
  ),
  layer('composable and store', ['src/composables/**', 'src/stores/**'], SCREENS),
  layer('domain', ['src/domain/**'], [...SCREENS, ...STATE]),
  layer('api', ['src/api/**'], [...SCREENS, ...STATE, ...DOMAIN]),
  layer('platform', ['src/platform/**'], [...SCREENS, ...STATE, ...DOMAIN, ...API]),
  layer(
    'shared helper',
    [
      'src/utils/**',
      'src/plugins/**',
      'src/constants/**',
      'src/router/paths.ts',
      'src/router/returnTarget.ts',
    ],
    [...SCREENS, ...STATE, ...DOMAIN, ...API, ...PLATFORM],
  ),
)
