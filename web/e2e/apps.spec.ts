// The download screen against the real service: every button downloads its
// installer under its file name from an absolute address the service answers.
import { expect, test } from '@playwright/test'
import { E2E_ORIGIN } from './origin'
import { signIn, startSignedIn } from './session'

const DOWNLOADS = [
  ['android', 'quillmere-android.apk'],
  ['windows', 'quillmere-windows-x64.exe'],
  ['macos', 'quillmere-macos.dmg'],
  ['linux', 'quillmere-linux-amd64.deb'],
] as const

test.describe('apps download', () => {
  test('each button carries its file name and absolute address, and the files answer', async ({
    page,
    request,
  }) => {
    await startSignedIn(page, await signIn(request, '09125550301', 'Apps Tester'))
    await page.addInitScript(() => localStorage.setItem('locale', 'en'))
    await page.goto('/apps')
    await expect(page.getByTestId('screen-AppsDownloadView')).toBeVisible()
    await expect(page.getByRole('heading', { level: 1 })).toHaveCount(1)

    for (const [platform, filename] of DOWNLOADS) {
      const link = page.getByTestId(`apps-download-${platform}`)
      await expect(link).toHaveAttribute('download', filename)
      await expect(link).toHaveAttribute('href', `${E2E_ORIGIN}/cdn/${filename}`)
      const answer = await request.get(`${E2E_ORIGIN}/cdn/${filename}`)
      expect(answer.status(), filename).toBe(200)
    }

    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByTestId('apps-download-linux').click(),
    ])
    expect(download.suggestedFilename()).toBe('quillmere-linux-amd64.deb')
    expect(download.url()).toBe(`${E2E_ORIGIN}/cdn/quillmere-linux-amd64.deb`)
  })

  test('a visitor downloads from the landing page, and its links never ask to sign in', async ({ page }) => {
    await page.addInitScript(() => localStorage.setItem('locale', 'en'))
    await page.goto('/')
    for (const [platform, filename] of DOWNLOADS) {
      const link = page.getByTestId(`landing-download-${platform}`)
      await expect(link).toHaveAttribute('download', filename)
      await expect(link).toHaveAttribute('href', `${E2E_ORIGIN}/cdn/${filename}`)
    }
    await expect(page.locator('a[href="/apps"]')).toHaveCount(0)
    await page.getByRole('contentinfo').getByRole('link', { name: 'Apps' }).click()
    await expect(page).toHaveURL(/\/#apps$/)
    await expect(page.locator('#apps')).toBeInViewport()
  })

  test('the desktop manifest offers the Linux package', async ({ request }) => {
    const manifest = await (await request.get('/api/app/desktop-release')).json()
    expect(manifest.linuxUrl).toBe('/cdn/quillmere-linux-amd64.deb')
    expect(manifest.windowsUrl).toBe('/cdn/quillmere-windows-x64.exe')
  })
})
