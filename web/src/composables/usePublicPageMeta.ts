// The description and social-card meta of a public page, in the page's
// language, written into the prerendered copy as well as the live page.
//   usePublicPageMeta('help.metaDescription', 'nav.help')
// The start page also titles the document itself; other pages keep the title
// the router gives them.
import { useHead, useSeoMeta } from '@unhead/vue'
import { useI18n } from 'vue-i18n'
import { siteOrigin } from '@/platform'
import { useLocaleStore } from '@/stores/locale'

/** The picture social networks show for any public page. */
export const SOCIAL_CARD_PATH = '/landing/landing-social.jpg'

const OG_LOCALES: Record<string, string> = { fa: 'fa_IR', en: 'en_US' }

export function usePublicPageMeta(descriptionKey: string, titleKey = 'app.title'): void {
  const { t } = useI18n()
  const locale = useLocaleStore()
  const startPage = titleKey === 'app.title'
  const title = () => (startPage ? t('app.title') : `${t(titleKey)} — ${t('app.title')}`)
  if (startPage) useHead({ title })
  const description = () => t(descriptionKey)
  useSeoMeta({
    description,
    ogType: 'website',
    ogSiteName: () => t('app.title'),
    ogTitle: title,
    ogDescription: description,
    ogImage: () => siteOrigin() + SOCIAL_CARD_PATH,
    ogLocale: () => OG_LOCALES[locale.current] ?? OG_LOCALES.fa,
    twitterCard: 'summary_large_image',
    twitterTitle: title,
    twitterDescription: description,
  })
}
