// Lint rules for the interface. Physical left/right Tailwind classes are
// rejected: layouts use start/end so Persian and English mirror each other.
import pluginVue from 'eslint-plugin-vue'
import { defineConfigWithVueTs, vueTsConfigs } from '@vue/eslint-config-typescript'
import skipFormatting from '@vue/eslint-config-prettier/skip-formatting'

const physicalClass = String.raw`(^|\s|:)(-?(ml|mr|pl|pr|left|right|border-l|border-r|rounded-l|rounded-r|rounded-tl|rounded-tr|rounded-bl|rounded-br|scroll-ml|scroll-mr)-|text-left|text-right|float-left|float-right)`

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
)
