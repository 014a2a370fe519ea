import { describe, expect, it } from 'vitest'
import {
  adminHeading,
  badgeText,
  bottomItems,
  dashboardTitleKey,
  isAdminBottomItemActive,
  isBottomItemActive,
  screenHasOwnHeading,
  sidebarItems,
} from './navigation'

const paths = (items: { path: string }[]) => items.map((item) => item.path)

describe('navigation items', () => {
  it('lists the sidebar and bottom bar items by sign-in state and role', () => {
    expect(paths(sidebarItems(false))).toEqual(['/', '/books'])
    expect(paths(sidebarItems(true))).toEqual([
      '/books',
      '/library',
      '/bookmarks',
      '/notes',
      '/cart',
      '/wallet',
      '/apps',
      '/profile',
    ])
    expect(paths(bottomItems(false, false))).toEqual(['/', '/books', '/login', '/register'])
    expect(paths(bottomItems(true, false))).toEqual(['/books', '/library', '/cart', '/wallet', '/profile'])
    expect(paths(bottomItems(true, true))).toEqual([
      '/books',
      '/library',
      '/cart',
      '/wallet',
      '/profile',
      '/admin/books',
    ])
    expect(sidebarItems(true).filter((item) => item.cartBadge)).toHaveLength(1)
  })

  it.each([
    ['/books', '/books', true],
    ['/books', '/books/12', false],
    ['/', '/books', false],
    ['/library', '/library/anything', true],
    ['/library', '/libraryx', false],
    ['/cart', '/cart', true],
    ['/admin/books', '/admin/users', true],
    ['/admin/books', '/admin', true],
    ['/profile', '/books', false],
  ])('bottom item %s is active on %s: %s', (item, path, active) => {
    expect(isBottomItemActive(item, path)).toBe(active)
  })

  it.each([
    ['/admin/books', '/admin/books', true],
    ['/admin/books', '/admin/books/new', true],
    ['/admin/books', '/admin/booksellers', false],
    ['/admin/users', '/admin/books', false],
  ])('admin bottom item %s is active on %s: %s', (item, path, active) => {
    expect(isAdminBottomItemActive(item, path)).toBe(active)
  })
})

describe('titles and badges', () => {
  it.each([
    ['/books', 'nav.store'],
    ['/books/12', 'nav.bookDetail'],
    ['/packages/3', 'nav.packageDetail'],
    ['/library', 'nav.library'],
    ['/cart', 'nav.cart'],
    ['/wallet', 'nav.wallet'],
    ['/apps', 'nav.apps'],
    ['/profile', 'nav.profile'],
    ['/bookmarks', 'nav.bookmarks'],
    ['/notes', 'nav.notes'],
    ['/people/4', 'nav.personBooks'],
    ['/constructor', 'app.title'],
  ])('the dashboard titles %s with %s', (path, key) => {
    expect(dashboardTitleKey(path)).toBe(key)
  })

  it.each([
    ['/books/12', true],
    ['/packages/3', true],
    ['/people/4', true],
    ['/apps', true],
    ['/apps/other', false],
    ['/books', false],
    ['/cart', false],
    ['/profile', false],
  ])('the screen at %s heads itself: %s', (path, own) => {
    expect(screenHasOwnHeading(path)).toBe(own)
  })

  it.each([
    ['/admin/books', 'nav.adminBooks', 'admin.manageBooks'],
    ['/admin/sales', 'nav.adminSales', 'admin.manageSales'],
    ['/admin/unknown', 'nav.admin', ''],
  ])('the console heads %s with %s / %j', (path, title, subtitle) => {
    expect(adminHeading(path)).toEqual({ title, subtitle })
  })

  it.each([
    [0, ''],
    [-1, ''],
    [Number.NaN, ''],
    [1, '1'],
    [9, '9'],
    [10, '9+'],
    [12, '9+'],
  ])('a count of %s shows %j', (count, text) => {
    expect(badgeText(count)).toBe(text)
  })
})
