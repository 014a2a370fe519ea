// robots.txt and sitemap.xml as served from the build: both name the origin the
// interface was built for, and the site map lists every public page.
import { expect, test } from '@playwright/test'
import { projectVersion } from '../scripts/project-version.mjs'
import { E2E_ORIGIN } from './origin'

const PUBLIC_PAGES = ['/', '/books', '/help', '/terms', '/login', '/register']

test.describe('site files', () => {
  test('robots.txt allows crawling and names the site map under the configured origin', async ({
    request,
  }) => {
    const answer = await request.get('/robots.txt')
    expect(answer.status()).toBe(200)
    const text = await answer.text()
    expect(text).toMatch(/^User-agent: \*$/m)
    expect(text).toContain(`Sitemap: ${E2E_ORIGIN}/sitemap.xml`)
  })

  test('sitemap.xml lists exactly the public pages under the configured origin', async ({ request }) => {
    const answer = await request.get('/sitemap.xml')
    expect(answer.status()).toBe(200)
    const text = await answer.text()
    expect(text).toContain('<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">')
    const locations = [...text.matchAll(/<loc>([^<]*)<\/loc>/g)].map((match) => match[1])
    expect(locations.sort()).toEqual(PUBLIC_PAGES.map((path) => `${E2E_ORIGIN}${path}`).sort())
  })

  test('the built release manifests match what the service offers, at the product version', async ({
    request,
  }) => {
    for (const kind of ['desktop', 'android']) {
      const built = await request.get(`/${kind}-release.json`)
      expect(built.status()).toBe(200)
      const manifest = await built.json()
      expect(manifest).toMatchObject({ platform: kind, version: projectVersion() })
      expect(manifest).toEqual(await (await request.get(`/api/app/${kind}-release`)).json())
    }
  })
})
