// Every path of the interface, built in one place. Screens, layouts, the guard
// and the lower layers link with these instead of writing paths by hand; the
// route table in routes.ts is the one place that spells the patterns. This
// module imports nothing of the app, so every layer may use it.
//   <RouterLink :to="paths.book(book.id)">   router.push(paths.loginThen(route.fullPath))
import type { LocationQueryValue, RouteLocationRaw } from 'vue-router'

/** An identifier as the service gives it; it goes into paths unchanged. */
type Id = string | number

/** A `redirect` query value as the router hands it over. */
type RedirectQuery = LocationQueryValue | LocationQueryValue[]

const LOGIN = '/login'

export const paths = {
  landing: '/',
  intro: '/intro',
  login: LOGIN,
  register: '/register',
  terms: '/terms',
  help: '/help',
  books: '/books',
  library: '/library',
  cart: '/cart',
  wallet: '/wallet',
  bookmarks: '/bookmarks',
  notes: '/notes',
  profile: '/profile',
  apps: '/apps',
  admin: '/admin',
  adminBooks: '/admin/books',
  adminPackages: '/admin/packages',
  adminCategories: '/admin/categories',
  adminTags: '/admin/tags',
  adminPeople: '/admin/people',
  adminUsers: '/admin/users',
  adminPurchases: '/admin/purchases',
  adminSales: '/admin/sales',

  book: (id: Id) => `/books/${id}`,
  package: (id: Id) => `/packages/${id}`,
  person: (id: Id) => `/people/${id}`,
  /** The reader, optionally at a page (0 included). */
  reader: (id: Id, page?: number | string | null) => {
    const path = `/reader/${id}`
    return page === undefined || page === null || page === '' ? path : `${path}?page=${page}`
  },
  /** The sign-in screen, coming back to `target` (a full path with its query) afterwards. */
  loginThen: (target: string): RouteLocationRaw => ({ path: LOGIN, query: { redirect: target } }),
  /** Registration, coming back to `target` afterwards. */
  registerThen: (target: string): RouteLocationRaw => ({ path: '/register', query: { redirect: target } }),
  /** The wallet with its charge form set to `amount`, going back to `returnTo` after a successful charge. */
  walletCharge: (amount: number, returnTo?: string | null): RouteLocationRaw => ({
    path: '/wallet',
    query: { amount: String(amount), ...(returnTo && { return: returnTo }) },
  }),
  /** The sign-in screen (registration mode when `registering`), passing a `redirect` query on when given. */
  signInMode: (registering: boolean, redirect?: RedirectQuery): RouteLocationRaw => ({
    path: LOGIN,
    query: {
      ...(registering && { mode: 'register' }),
      ...(redirect !== undefined && redirect !== null && { redirect }),
    },
  }),
} as const

/** Names of the routes that code looks for by name (the route table gives them). */
export const routeNames = {
  landing: 'Landing',
  intro: 'AppIntro',
  register: 'Register',
  bookStore: 'BookStore',
  notes: 'Notes',
} as const

/** Where signed-in users start: the store; signed-out ones: the public start page. */
export function homePath(signedIn: boolean): string {
  return signedIn ? paths.books : paths.landing
}
