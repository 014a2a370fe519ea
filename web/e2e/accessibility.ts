// Accessibility checks shared by the end-to-end specs: axe-core's WCAG 2.x A
// and AA rules (contrast included) in every language and theme, and the
// keyboard checks that axe cannot make (focus order, traps, visible focus).
import AxeBuilder from '@axe-core/playwright'
import { expect, type Locator, type Page } from '@playwright/test'

export const LOCALES = ['fa', 'en'] as const
export const THEMES = ['light', 'dark'] as const
export type Look = { locale: (typeof LOCALES)[number]; theme: (typeof THEMES)[number] }

/** Every language with every theme, Persian and light first as a new user sees them. */
export const LOOKS: Look[] = LOCALES.flatMap((locale) => THEMES.map((theme) => ({ locale, theme })))

const WCAG_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa']

/** Makes every page of this test open in `look` (language and theme are read from storage at start). */
export async function useLook(page: Page, look: Look): Promise<void> {
  await page.addInitScript((chosen) => {
    localStorage.setItem('locale', chosen.locale)
    localStorage.setItem('theme', chosen.theme)
  }, look)
}

/**
 * Scans the page as it stands and fails with one line per serious or critical
 * violation: the rule, its help text and the elements it found.
 */
export async function expectNoSeriousViolations(
  page: Page,
  where: string,
  exclude: string[] = [],
): Promise<void> {
  let scan = new AxeBuilder({ page }).withTags(WCAG_TAGS)
  for (const selector of exclude) scan = scan.exclude(selector)
  const { violations } = await scan.analyze()
  const serious = violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .map((violation) => {
      const targets = violation.nodes.slice(0, 5).map((node) => node.target.join(' '))
      // The first element's finding says what was measured (a contrast ratio and its colours, say).
      const finding = violation.nodes[0]?.failureSummary?.split('\n').slice(1).join(' ').trim() ?? ''
      return `${violation.id} (${violation.impact}): ${violation.help} at ${targets.join(', ')}; ${finding}`
    })
  expect(serious, `accessibility violations on ${where}`).toEqual([])
}

/** Presses Tab until `target` has the focus; fails when it is not reached within `limit` presses. */
export async function tabTo(page: Page, target: Locator, limit = 60): Promise<void> {
  for (let presses = 0; presses < limit; presses += 1) {
    if (await target.evaluate((element) => element === document.activeElement)) return
    await page.keyboard.press('Tab')
  }
  await expect(target, `not reachable with Tab in ${limit} presses`).toBeFocused()
}

/**
 * The focused element shows a visible focus indicator: an outline or a box
 * shadow, on itself or on its ::after or ::before box (a card's link rings
 * the whole card that way).
 */
export async function expectVisibleFocus(target: Locator): Promise<void> {
  await expect(target).toBeFocused()
  const indicator = await target.evaluate((element) =>
    [null, '::after', '::before'].some((box) => {
      const style = getComputedStyle(element, box)
      const outline = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0
      const shadow = style.boxShadow !== 'none'
      return outline || shadow
    }),
  )
  expect(indicator, 'the focused control shows no outline or focus shadow').toBe(true)
}

/**
 * Focus stays inside `dialog` however far Tab and Shift+Tab go, and goes
 * back to `opener` once `close` has closed it.
 */
export async function expectFocusTrapped(
  page: Page,
  dialog: Locator,
  close: () => Promise<void>,
  opener: Locator,
): Promise<void> {
  await expect(dialog).toBeVisible()
  for (const key of ['Tab', 'Shift+Tab']) {
    for (let presses = 0; presses < 12; presses += 1) {
      await page.keyboard.press(key)
      const inside = await dialog.evaluate((element) => element.contains(document.activeElement))
      expect(inside, `${key} left the dialog`).toBe(true)
    }
  }
  await close()
  await expect(dialog).toBeHidden()
  await expect(opener).toBeFocused()
}
