import { afterEach, describe, expect, it, vi } from 'vitest'
import * as booksApi from '@/api/books'
import { SITE_ORIGIN } from '@/constants/build'
import { loadCatalogueSection } from '@/plugins/i18n'
import { mountScreen, type TestUser } from '@/testing/mount'
import PublicFooter from '@/components/public/PublicFooter.vue'
import LandingView from './LandingView.vue'

vi.mock('@/api/books', () => ({ getFeaturedBooks: vi.fn(async () => []) }))

afterEach(() => vi.clearAllMocks())

describe('the landing page for visitors', () => {
  it('offers the app downloads itself, and nothing on it leads to the download screen', async () => {
    await Promise.all([loadCatalogueSection('pages'), loadCatalogueSection('account')])
    const { wrapper } = await mountScreen(LandingView, { path: '/' })
    const link = wrapper.get('[data-testid="landing-download-windows"]')
    expect(link.attributes('href')).toBe(`${SITE_ORIGIN}/cdn/quillmere-windows-x64.exe`)
    expect(link.attributes('download')).toBe('quillmere-windows-x64.exe')
    expect(link.text()).toBe('Download for Windows')
    expect(wrapper.findAll('[data-testid^="landing-download-"]')).toHaveLength(4)
    expect(wrapper.findAll('a').filter((a) => a.attributes('href') === '/apps')).toEqual([])
    expect(wrapper.find('#apps').exists()).toBe(true)
    expect(booksApi.getFeaturedBooks).toHaveBeenCalled()
  })

  it.each<[TestUser, string]>([
    [null, '/#apps'],
    ['customer', '/apps'],
  ])('the footer sends %s to %s for the apps', async (user, href) => {
    const { wrapper } = await mountScreen(PublicFooter, { path: '/help', user })
    expect(wrapper.get('a[href$="apps"]').attributes('href')).toBe(href)
  })
})
