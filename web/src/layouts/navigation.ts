// What the layouts' navigation shows: the items of the sidebar and the bottom
// bars, which one is active, the page title by path and the badge text.

export interface NavItem {
  path: string
  icon: string
  /** Catalogue key of the label. */
  label: string
  /** Shows the basket count as a badge. */
  cartBadge?: boolean
}

const HOME: NavItem = { path: '/', icon: 'mdi:home-outline', label: 'nav.home' }
const STORE: NavItem = { path: '/books', icon: 'mdi:store-outline', label: 'nav.store' }
const LIBRARY: NavItem = { path: '/library', icon: 'mdi:book-open-outline', label: 'nav.library' }
const BOOKMARKS: NavItem = { path: '/bookmarks', icon: 'mdi:star-outline', label: 'nav.bookmarks' }
const CART: NavItem = { path: '/cart', icon: 'mdi:cart-outline', label: 'nav.cart', cartBadge: true }
const WALLET: NavItem = { path: '/wallet', icon: 'mdi:wallet-outline', label: 'nav.wallet' }
const APPS: NavItem = { path: '/apps', icon: 'mdi:cellphone-arrow-down', label: 'nav.apps' }
const PROFILE: NavItem = { path: '/profile', icon: 'mdi:account-outline', label: 'nav.profile' }

/** The dashboard sidebar's entry to the console, for administrators. */
export const SIDEBAR_ADMIN_ITEM: NavItem = { path: '/admin', icon: 'mdi:shield-crown-outline', label: 'nav.admin' }

/** The dashboard sidebar's items, in order. */
export function sidebarItems(signedIn: boolean): NavItem[] {
  return signedIn ? [STORE, LIBRARY, BOOKMARKS, CART, WALLET, APPS, PROFILE] : [HOME, STORE]
}

/** The dashboard bottom bar's items, in order. */
export function bottomItems(signedIn: boolean, isAdmin: boolean): NavItem[] {
  if (!signedIn) {
    return [
      HOME,
      STORE,
      { path: '/login', icon: 'mdi:login', label: 'nav.login' },
      { path: '/register', icon: 'mdi:account-plus-outline', label: 'nav.register' },
    ]
  }
  const items = [STORE, LIBRARY, CART, WALLET, PROFILE]
  if (isAdmin) items.push({ path: '/admin/books', icon: 'mdi:shield-crown-outline', label: 'nav.admin' })
  return items
}

/** Whether a bottom-bar item is active for the current path. */
export function isBottomItemActive(itemPath: string, currentPath: string): boolean {
  if (currentPath === itemPath) return true
  if (itemPath.startsWith('/admin')) return currentPath.startsWith('/admin')
  if (itemPath === '/books' || itemPath === '/') return false
  return currentPath.startsWith(`${itemPath}/`)
}

export interface AdminNavItem extends NavItem {
  /** Catalogue key of the subtitle under the page heading. */
  subtitle: string
}

/** The console's items, in order. */
export const ADMIN_ITEMS: readonly AdminNavItem[] = [
  { path: '/admin/books', icon: 'mdi:book-outline', label: 'nav.adminBooks', subtitle: 'admin.manageBooks' },
  {
    path: '/admin/packages',
    icon: 'mdi:package-variant',
    label: 'nav.adminPackages',
    subtitle: 'admin.managePackages',
  },
  {
    path: '/admin/categories',
    icon: 'mdi:folder-outline',
    label: 'nav.adminCategories',
    subtitle: 'admin.manageCategories',
  },
  { path: '/admin/tags', icon: 'mdi:tag-outline', label: 'nav.adminTags', subtitle: 'admin.manageTags' },
  {
    path: '/admin/people',
    icon: 'mdi:account-star-outline',
    label: 'nav.adminPeople',
    subtitle: 'admin.managePeople',
  },
  {
    path: '/admin/users',
    icon: 'mdi:account-group-outline',
    label: 'nav.adminUsers',
    subtitle: 'admin.manageUsers',
  },
  {
    path: '/admin/purchases',
    icon: 'mdi:receipt-text-outline',
    label: 'nav.adminPurchases',
    subtitle: 'admin.managePurchases',
  },
  { path: '/admin/sales', icon: 'mdi:chart-bar', label: 'nav.adminSales', subtitle: 'admin.manageSales' },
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
    '/books': 'nav.store',
    '/library': 'nav.library',
    '/cart': 'nav.cart',
    '/wallet': 'nav.wallet',
    '/apps': 'nav.apps',
    '/profile': 'nav.profile',
    '/bookmarks': 'nav.bookmarks',
  }
  if (Object.hasOwn(exact, path)) return exact[path]
  if (path.startsWith('/packages/')) return 'nav.packageDetail'
  if (path.startsWith('/books/')) return 'nav.bookDetail'
  return 'app.title'
}

/** Badge text for a count: nothing at 0 or below, the number up to 9, "9+" above. */
export function badgeText(count: number): string {
  if (!(count > 0)) return ''
  return count > 9 ? '9+' : String(count)
}
