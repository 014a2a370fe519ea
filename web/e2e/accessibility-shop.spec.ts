// The public, sign-in, shop and account screens with their shell and dialogs,
// scanned by axe in every language and theme (half of the looks in the narrow
// layout, half in the wide one), and driven by keyboard alone where it matters.
import { expect as baseExpect, test, type APIRequestContext, type Locator, type Page } from '@playwright/test'
import {
  LOOKS,
  expectFocusTrapped,
  expectNoSeriousViolations,
  expectVisibleFocus,
  tabTo,
  useLook,
  type Look,
} from './accessibility'
import { simulateNativeHost } from './nativeHost'
import { E2E_ADMIN_PHONE, E2E_ORIGIN } from './origin'
import { idOf, interfaceReady, lastCodeFor, signIn, startSignedIn } from './session'

// Screens wait for the service and a loaded machine answers slowly: a generous wait for every state.
const expect = baseExpect.configure({ timeout: 15_000 })

const NARROW = { width: 420, height: 860 }
const WIDE = { width: 1280, height: 900 }

/** Persian light and English dark in the narrow layout, the other two wide: each language and theme meets both. */
function viewportFor(look: Look) {
  return (look.locale === 'fa') === (look.theme === 'light') ? NARROW : WIDE
}

const PHONES = {
  customer: '09125550900',
  nameless: '09125550901',
  searcher: '09125550910',
  buyer: '09125550911',
  checkout: '09125550912',
  profile: '09125550913',
  switcher: '09125550914',
  charger: '09125550915',
  namer: '09125550916',
  leaver: '09125550917',
  newcomer: '09125550930',
  registrant: '09125550931',
}

const bearer = (token: string) => ({ Authorization: `Bearer ${token}` })

/** The first author of a book: the person page to look at. */
async function authorOf(request: APIRequestContext, bookId: string): Promise<string> {
  const answer = await request.get(`/api/books/${bookId}`)
  const book = (await answer.json()) as { credits: Record<string, Array<{ id: string }>> }
  return String(book.credits.authors[0].id)
}

/** Sets a user's wallet to `balance` Rials through the admin API. */
async function setBalance(request: APIRequestContext, userId: unknown, balance: number): Promise<void> {
  const admin = await signIn(request, E2E_ADMIN_PHONE, 'Admin Tester')
  const answer = await request.patch(`/api/admin/users/${String(userId)}/balance?balance=${balance}`, {
    headers: bearer(admin.access_token),
  })
  expect(answer.status()).toBe(200)
}

type Visitor = 'guest' | 'customer' | 'nameless' | 'native'

interface Screen {
  name: string
  visitor: Visitor
  /** The address, given the catalog's identifiers. */
  path: (ids: Record<string, string>) => string
  /** What shows once the screen is there. */
  ready: (page: Page) => Locator
  /** Brings the screen into the state to scan, once the interface runs. */
  prepare?: (page: Page) => Promise<void>
}

const screenReady = (name: string) => (page: Page) => page.getByTestId(`screen-${name}`)

async function askForCode(page: Page, phone: string): Promise<void> {
  await page.getByTestId('phone-input').fill(phone)
  await page.getByTestId('send-code').click()
  await expect(page.getByTestId('code-input')).toBeFocused()
}

const SCREENS: Screen[] = [
  { name: 'landing', visitor: 'guest', path: () => '/', ready: screenReady('LandingView') },
  { name: 'help', visitor: 'guest', path: () => '/help', ready: screenReady('HelpView') },
  { name: 'terms', visitor: 'guest', path: () => '/terms', ready: screenReady('TermsView') },
  { name: 'introduction', visitor: 'native', path: () => '/intro', ready: screenReady('AppIntroView') },
  { name: 'sign-in', visitor: 'guest', path: () => '/login', ready: screenReady('LoginView') },
  {
    name: 'sign-in code',
    visitor: 'guest',
    path: () => '/login',
    ready: (page) => page.getByTestId('code-input'),
    prepare: (page) => askForCode(page, PHONES.newcomer),
  },
  {
    name: 'registration',
    visitor: 'guest',
    path: () => '/login?mode=register',
    ready: screenReady('LoginView'),
  },
  {
    name: 'registration code',
    visitor: 'guest',
    path: () => '/login?mode=register',
    ready: (page) => page.getByTestId('name-input'),
    prepare: (page) => askForCode(page, PHONES.registrant),
  },
  {
    name: 'store as a guest',
    visitor: 'guest',
    path: () => '/books',
    ready: (page) => page.getByTestId('store-grid'),
  },
  {
    name: 'store',
    visitor: 'customer',
    path: () => '/books',
    ready: (page) => page.getByTestId('store-grid'),
  },
  {
    name: 'book as a guest',
    visitor: 'guest',
    path: (ids) => `/books/${ids.book}`,
    ready: (page) => page.getByTestId('book-actions'),
  },
  {
    name: 'book',
    visitor: 'customer',
    path: (ids) => `/books/${ids.book}`,
    ready: (page) => page.getByTestId('book-actions'),
  },
  {
    name: 'charge dialog',
    visitor: 'customer',
    path: (ids) => `/books/${ids.book}`,
    ready: (page) => page.getByTestId('charge-wallet-modal'),
    prepare: (page) => page.getByTestId('book-buy-now').click(),
  },
  {
    name: 'package',
    visitor: 'customer',
    path: (ids) => `/packages/${ids.package}`,
    ready: (page) => page.getByTestId('package-actions'),
  },
  {
    name: 'package as a guest',
    visitor: 'guest',
    path: (ids) => `/packages/${ids.package}`,
    ready: (page) => page.getByTestId('package-actions'),
  },
  {
    name: 'person',
    visitor: 'guest',
    path: (ids) => `/people/${ids.person}`,
    ready: (page) => page.getByTestId('person-name'),
  },
  {
    name: 'basket',
    visitor: 'customer',
    path: (ids) => `/books/${ids.book}`,
    ready: (page) => page.getByTestId('cart-items'),
    prepare: async (page) => {
      // The basket outlives a reload: the book is added on the first look only.
      const add = page.getByTestId('book-add-to-basket')
      const inBasket = page.getByTestId('book-in-basket')
      await expect(add.or(inBasket)).toBeVisible()
      if (await add.isVisible()) await add.click()
      await inBasket.click()
    },
  },
  {
    name: 'empty basket',
    visitor: 'customer',
    path: () => '/cart',
    ready: (page) => page.getByTestId('cart-empty'),
  },
  {
    name: 'wallet',
    visitor: 'customer',
    path: () => '/wallet',
    ready: (page) => page.getByTestId('wallet-history'),
  },
  {
    name: 'profile',
    visitor: 'customer',
    path: () => '/profile',
    ready: (page) => page.getByTestId('contact-form'),
  },
  { name: 'apps', visitor: 'customer', path: () => '/apps', ready: screenReady('AppsDownloadView') },
  {
    name: 'sign-out confirmation',
    visitor: 'customer',
    path: () => '/profile',
    ready: (page) => page.getByRole('dialog'),
    prepare: (page) => page.getByTestId('profile-logout').click(),
  },
  {
    name: 'name dialog',
    visitor: 'nameless',
    path: () => '/books',
    ready: (page) => page.getByTestId('name-required').getByRole('dialog'),
  },
  {
    name: 'update dialog',
    visitor: 'native',
    path: () => '/books',
    ready: (page) => page.getByTestId('app-update').getByRole('dialog'),
  },
]

/** A newer release than the running one, offered to the simulated desktop window. */
async function offerUpdate(page: Page): Promise<void> {
  await page.addInitScript(() => localStorage.setItem('quillmere_app_intro_v1', '1'))
  await page.route('**/api/app/desktop-release', (route) =>
    route.fulfill({
      json: {
        version: '99.0.0',
        changelog: { en: ['Faster page turns'], fa: ['ورق زدن سریع‌تر'] },
      },
    }),
  )
}

async function startAs(page: Page, request: APIRequestContext, visitor: Visitor, screen: Screen) {
  if (visitor === 'customer')
    await startSignedIn(page, await signIn(request, PHONES.customer, 'Shirin Kamali'))
  if (visitor === 'nameless') await startSignedIn(page, await signIn(request, PHONES.nameless, ''))
  if (visitor === 'native') {
    await simulateNativeHost(page)
    if (screen.name === 'update dialog') await offerUpdate(page)
  }
}

test.describe('accessibility of the shop', () => {
  // A sign-in and four looks, each a load and a full scan: on a loaded machine that takes its time.
  test.describe.configure({ timeout: 240_000 })

  const ids: Record<string, string> = {}

  test.beforeAll(async ({ playwright }) => {
    const request = await playwright.request.newContext({ baseURL: E2E_ORIGIN })
    ids.book = await idOf(request, 'books', 'Dental Anatomy Atlas')
    ids.package = await idOf(request, 'packages', 'Restorative Essentials')
    ids.person = await authorOf(request, ids.book)
    // Some money, less than any priced book: the wallet has a history and buying asks to charge.
    const customer = await signIn(request, PHONES.customer, 'Shirin Kamali')
    await setBalance(request, customer.user.id, 1_000_000)
    await request.dispose()
  })

  for (const screen of SCREENS) {
    test(`${screen.name} in every language and theme`, async ({ page, request }) => {
      await startAs(page, request, screen.visitor, screen)
      for (const look of LOOKS) {
        const viewport = viewportFor(look)
        const where = `${screen.name} (${look.locale}, ${look.theme}, ${viewport.width} px)`
        await test.step(where, async () => {
          await useLook(page, look)
          await page.setViewportSize(viewport)
          await page.goto(screen.path(ids))
          await interfaceReady(page)
          await screen.prepare?.(page)
          await expect(screen.ready(page)).toBeVisible()
          await expect(page.locator('html')).toHaveAttribute('lang', look.locale)
          await expectNoSeriousViolations(page, where)
        })
      }
    })
  }
})

test.describe('the shop by keyboard', () => {
  test.describe.configure({ timeout: 90_000 })
  test.beforeEach(async ({ page }) => {
    await useLook(page, { locale: 'en', theme: 'light' })
    await page.setViewportSize(WIDE)
  })

  test('the sign-in code flow runs on Tab and Enter alone', async ({ page }) => {
    await page.goto('/login')
    await interfaceReady(page)
    const phone = page.getByTestId('phone-input')
    await tabTo(page, phone)
    await expectVisibleFocus(phone)
    await page.keyboard.type('09125550932')
    await page.keyboard.press('Enter')
    const code = page.getByTestId('code-input')
    await expect(code).toBeFocused()
    await page.keyboard.type(lastCodeFor('09125550932'))
    await page.keyboard.press('Enter')
    await expect(page).not.toHaveURL(/\/login/)
  })

  test('the store search filters from the keyboard and a book opens with Enter', async ({
    page,
    request,
  }) => {
    await startSignedIn(page, await signIn(request, PHONES.searcher, 'Searching Reader'))
    await page.goto('/books')
    await interfaceReady(page)
    const search = page.getByRole('searchbox')
    await tabTo(page, search)
    await expectVisibleFocus(search)
    await page.keyboard.type('Endodontics')
    const cards = page.getByTestId('book-card')
    await expect(cards.filter({ hasText: 'Oral Surgery Handbook' })).toHaveCount(0)
    const link = cards.filter({ hasText: 'Endodontics in Practice' }).getByTestId('card-link')
    await tabTo(page, link)
    await expectVisibleFocus(link)
    await page.keyboard.press('Enter')
    await expect(page.getByRole('heading', { name: 'Endodontics in Practice' })).toBeVisible()
  })

  test('a book goes into the basket and is paid for at checkout by keyboard', async ({ page, request }) => {
    const bookId = await idOf(request, 'books', 'Orthodontic Biomechanics')
    const buyer = await signIn(request, PHONES.checkout, 'Keyboard Buyer')
    await setBalance(request, buyer.user.id, 10_000_000)
    await startSignedIn(page, buyer)
    await page.goto(`/books/${bookId}`)
    const add = page.getByTestId('book-add-to-basket')
    await expect(add).toBeVisible()
    await tabTo(page, add)
    await expectVisibleFocus(add)
    await page.keyboard.press('Enter')
    const inBasket = page.getByTestId('book-in-basket')
    await tabTo(page, inBasket)
    await page.keyboard.press('Enter')
    const checkout = page.getByTestId('cart-checkout')
    await tabTo(page, checkout)
    await expectVisibleFocus(checkout)
    await page.keyboard.press('Enter')
    const dialog = page.getByRole('dialog')
    await expect(dialog).toBeVisible()
    await expect(dialog.getByTestId('confirm-button')).toBeFocused()
    await page.keyboard.press('Enter')
    await expect(page.getByTestId('cart-success')).toBeVisible()
  })

  test('buying a book opens the charge dialog, which keeps focus and gives it back', async ({
    page,
    request,
  }) => {
    const bookId = await idOf(request, 'books', 'Oral Surgery Handbook')
    await startSignedIn(page, await signIn(request, PHONES.charger, 'Short Of Money'))
    await page.goto(`/books/${bookId}`)
    const buy = page.getByTestId('book-buy-now')
    await expect(buy).toBeVisible()
    await tabTo(page, buy)
    await page.keyboard.press('Enter')
    const dialog = page.getByRole('dialog')
    await expectFocusTrapped(page, dialog, () => page.keyboard.press('Escape'), buy)
  })

  test('the profile form saves a new name from the keyboard', async ({ page, request }) => {
    await startSignedIn(page, await signIn(request, PHONES.profile, 'Old Name'))
    await page.goto('/profile')
    const name = page.getByTestId('profile-name-input')
    await expect(name).toHaveValue('Old Name')
    await tabTo(page, name)
    await expectVisibleFocus(name)
    await page.keyboard.press('ControlOrMeta+a')
    await page.keyboard.type('New Name')
    await tabTo(page, page.getByTestId('save-contact'))
    await page.keyboard.press('Enter')
    await expect(page.getByTestId('save-notice')).toBeVisible()
    await expect(page.getByTestId('profile-name')).toHaveText('New Name')
  })

  test('the language and theme switches work from the keyboard', async ({ page, request }) => {
    await startSignedIn(page, await signIn(request, PHONES.switcher, 'Switching Reader'))
    await page.goto('/profile')
    await expect(page.getByTestId('contact-form')).toBeVisible()
    const persian = page.getByTestId('switch-fa')
    await tabTo(page, persian)
    await expectVisibleFocus(persian)
    await page.keyboard.press('Space')
    await expect(page.locator('html')).toHaveAttribute('dir', 'rtl')
    const dark = page.getByTestId('switch-dark')
    await tabTo(page, dark)
    await expectVisibleFocus(dark)
    await page.keyboard.press('Space')
    await expect(page.locator('html')).toHaveClass(/dark/)
  })

  test('the sign-out confirmation keeps focus and gives it back', async ({ page, request }) => {
    await startSignedIn(page, await signIn(request, PHONES.leaver, 'Leaving Reader'))
    await page.goto('/profile')
    const logout = page.getByTestId('profile-logout')
    await expect(logout).toBeVisible()
    await tabTo(page, logout)
    await page.keyboard.press('Enter')
    const dialog = page.getByRole('dialog')
    await expectFocusTrapped(page, dialog, () => dialog.getByTestId('cancel-button').press('Enter'), logout)
  })

  test('the name dialog holds focus until a name is saved', async ({ page, request }) => {
    await startSignedIn(page, await signIn(request, PHONES.namer, ''))
    await page.goto('/books')
    const dialog = page.getByTestId('name-required').getByRole('dialog')
    await expect(dialog).toBeVisible()
    const field = dialog.getByRole('textbox')
    await expect(field).toBeFocused()
    for (const key of ['Tab', 'Shift+Tab', 'Escape']) {
      await page.keyboard.press(key)
      expect(await dialog.evaluate((element) => element.contains(document.activeElement))).toBe(true)
    }
    await field.focus()
    await page.keyboard.type('Named At Last')
    await page.keyboard.press('Enter')
    await expect(dialog).toBeHidden()
  })

  test('the update dialog keeps focus, and Later gives it back', async ({ page }) => {
    await simulateNativeHost(page)
    await offerUpdate(page)
    await page.goto('/books')
    const dialog = page.getByTestId('app-update').getByRole('dialog')
    await expect(dialog).toBeVisible()
    await expect(dialog.getByTestId('app-update-now')).toBeFocused()
    await expectFocusTrapped(
      page,
      dialog,
      () => dialog.getByTestId('app-update-later').press('Enter'),
      page.locator('body'),
    )
  })
})
