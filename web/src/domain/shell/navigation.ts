// What the layouts' navigation shows: the items of the sidebar and the bottom
// bars, which one is active, the page title by path and the badge text.
import { paths } from '@/router/paths'

export interface NavItem {
  path: string
  icon: string
  /** Catalogue key of the label. */
  label: string
  /** Shows the basket count as a badge. */
  cartBadge?: boolean
}

const HOME: NavItem = { path: paths.landing, icon: 'mdi:home-outline', label: 'nav.home' }
const STORE: NavItem = { path: paths.books, icon: 'mdi:store-outline', label: 'nav.store' }
const LIBRARY: NavItem = { path: paths.library, icon: 'mdi:book-open-outline', label: 'nav.library' }
const BOOKMARKS: NavItem = { path: paths.bookmarks, icon: 'mdi:star-outline', label: 'nav.bookmarks' }
const NOTES: NavItem = { path: paths.notes, icon: 'mdi:note-text-outline', label: 'nav.notes' }
const CART: NavItem = { path: paths.cart, icon: 'mdi:cart-outline', label: 'nav.cart', cartBadge: true }
const WALLET: NavItem = { path: paths.wallet, icon: 'mdi:wallet-outline', label: 'nav.wallet' }
const APPS: NavItem = { path: paths.apps, icon: 'mdi:cellphone-arrow-down', label: 'nav.apps' }
const PROFILE: NavItem = { path: paths.profile, icon: 'mdi:account-outline', label: 'nav.profile' }

/** The dashboard sidebar's entry to the console, for administrators. */
export const SIDEBAR_ADMIN_ITEM: NavItem = {
  path: paths.admin,
  icon: 'mdi:shield-crown-outline',
  label: 'nav.admin',
}

/** The dashboard sidebar's items, in order. */
export function sidebarItems(signedIn: boolean): NavItem[] {
  return signedIn ? [STORE, LIBRARY, BOOKMARKS, NOTES, CART, WALLET, APPS, PROFILE] : [HOME, STORE]
}

/** The dashboard bottom bar's items, in order. */
export function bottomItems(signedIn: boolean, isAdmin: boolean): NavItem[] {
  if (!signedIn) {
    return [
      HOME,
      STORE,
      { path: paths.login, icon: 'mdi:login', label: 'nav.login' },
      { path: paths.register, icon: 'mdi:account-plus-outline', label: 'nav.register' },
    ]
  }
  const items = [STORE, LIBRARY, CART, WALLET, PROFILE]
  if (isAdmin) items.push({ path: paths.adminBooks, icon: 'mdi:shield-crown-outline', label: 'nav.admin' })
  return items
}

/** Whether a bottom-bar item is active for the current path. */
export function isBottomItemActive(itemPath: string, currentPath: string): boolean {
  if (currentPath === itemPath) return true
  if (itemPath.startsWith(paths.admin)) return currentPath.startsWith(paths.admin)
  if (itemPath === paths.books || itemPath === paths.landing) return false
  return currentPath.startsWith(`${itemPath}/`)
}

export interface AdminNavItem extends NavItem {
  /** Catalogue key of the subtitle under the page heading. */
  subtitle: string
}

/** The console's items, in order. */
export const ADMIN_ITEMS: readonly AdminNavItem[] = [
  {
    path: paths.adminBooks,
    icon: 'mdi:book-outline',
    label: 'nav.adminBooks',
    subtitle: 'admin.manageBooks',
  },
  {
    path: paths.adminPackages,
    icon: 'mdi:package-variant',
    label: 'nav.adminPackages',
    subtitle: 'admin.managePackages',
  },
  {
    path: paths.adminCategories,
    icon: 'mdi:folder-outline',
    label: 'nav.adminCategories',
    subtitle: 'admin.manageCategories',
  },
  { path: paths.adminTags, icon: 'mdi:tag-outline', label: 'nav.adminTags', subtitle: 'admin.manageTags' },
  {
    path: paths.adminPeople,
    icon: 'mdi:account-star-outline',
    label: 'nav.adminPeople',
    subtitle: 'admin.managePeople',
  },
  {
    path: paths.adminUsers,
    icon: 'mdi:account-group-outline',
    label: 'nav.adminUsers',
    subtitle: 'admin.manageUsers',
  },
  {
    path: paths.adminPurchases,
    icon: 'mdi:receipt-text-outline',
    label: 'nav.adminPurchases',
    subtitle: 'admin.managePurchases',
  },
  { path: paths.adminSales, icon: 'mdi:chart-bar', label: 'nav.adminSales', subtitle: 'admin.manageSales' },
]

/** Whether an item of the admin bottom bar is active for the current path. */
export function isAdminBottomItemActive(itemPath: string, currentPath: string): boolean {
  return currentPath === itemPath || currentPath.startsWith(`${itemPath}/`)
}

/** The console's heading for a path: title key and subtitle key (empty when none). */
export function adminHeading(path: string): { title: string; subtitle: string } {
  const item = ADMIN_ITEMS.find((candidate) => candidate.path === path)
  return item ? { title: item.label, subtitle: item.subtitle } : { title: 'nav.admin', subtitle: '' }
}

/** Catalogue key of the dashboard's page title for a path. */
export function dashboardTitleKey(path: string): string {
  const exact: Record<string, string> = {
    [paths.books]: 'nav.store',
    [paths.library]: 'nav.library',
    [paths.cart]: 'nav.cart',
    [paths.wallet]: 'nav.wallet',
    [paths.apps]: 'nav.apps',
    [paths.profile]: 'nav.profile',
    [paths.bookmarks]: 'nav.bookmarks',
    [paths.notes]: 'nav.notes',
  }
  if (Object.hasOwn(exact, path)) return exact[path]
  if (path.startsWith(paths.package(''))) return 'nav.packageDetail'
  if (path.startsWith(paths.book(''))) return 'nav.bookDetail'
  if (path.startsWith(paths.person(''))) return 'nav.personBooks'
  return 'app.title'
}

/**
 * Whether the screen at a path heads itself (a book, a package or a person by
 * its name; the download screen by its title): the dashboard's page title is
 * then plain text, so the page keeps one level-one heading.
 */
export function screenHasOwnHeading(path: string): boolean {
  if (path === paths.apps) return true
  return [paths.book(''), paths.package(''), paths.person('')].some((prefix) => path.startsWith(prefix))
}

/** Badge text for a count: nothing at 0 or below, the number up to 9, "9+" above. */
export function badgeText(count: number): string {
  if (!(count > 0)) return ''
  return count > 9 ? '9+' : String(count)
}
