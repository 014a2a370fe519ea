import { describe, expect, it } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { homePath, paths } from './paths'
import { routes } from './routes'

const router = createRouter({ history: createMemoryHistory(), routes })

describe('paths', () => {
  it.each([
    [paths.books, 'BookStore'],
    [paths.book(12), 'BookDetail'],
    [paths.package('p-3'), 'PackageDetail'],
    [paths.person(5), 'Person'],
    [paths.reader(12, 0), 'Reader'],
    [paths.library, 'MyLibrary'],
    [paths.cart, 'Cart'],
    [paths.wallet, 'Wallet'],
    [paths.bookmarks, 'Bookmarks'],
    [paths.notes, 'Notes'],
    [paths.profile, 'Profile'],
    [paths.apps, 'AppsDownload'],
    [paths.login, 'Login'],
    [paths.register, 'Register'],
    [paths.intro, 'AppIntro'],
    [paths.terms, 'Terms'],
    [paths.help, 'Help'],
    [paths.landing, 'Landing'],
    [paths.adminBooks, 'AdminBooks'],
    [paths.adminPackages, 'AdminPackages'],
    [paths.adminCategories, 'AdminCategories'],
    [paths.adminTags, 'AdminTags'],
    [paths.adminPeople, 'AdminPeople'],
    [paths.adminUsers, 'AdminUsers'],
    [paths.adminPurchases, 'AdminPurchases'],
    [paths.adminSales, 'AdminSales'],
  ])('%s is the route %s', (path, name) => {
    expect(router.resolve(path).name).toBe(name)
  })

  it('keeps the reader page and the sign-in return address', () => {
    expect(router.resolve(paths.reader(12, 0)).query).toEqual({ page: '0' })
    expect(router.resolve(paths.loginThen('/cart?from=book')).query).toEqual({ redirect: '/cart?from=book' })
    expect([homePath(true), homePath(false)]).toEqual(['/books', '/'])
    expect(router.resolve(paths.registerThen('/books/3')).query).toEqual({ redirect: '/books/3' })
    const charge = router.resolve(paths.walletCharge(2_500_000, '/cart'))
    expect([charge.name, charge.query]).toEqual(['Wallet', { amount: '2500000', return: '/cart' }])
    expect(router.resolve(paths.walletCharge(1_000_000)).query).toEqual({ amount: '1000000' })
  })

  it.each([
    [false, undefined, 'Login', {}],
    [false, '/cart', 'Login', { redirect: '/cart' }],
    [true, undefined, 'Login', { mode: 'register' }],
    [true, '/cart', 'Login', { mode: 'register', redirect: '/cart' }],
  ])('the sign-in screen, registering %s, redirect %s', (registering, redirect, name, query) => {
    const target = router.resolve(paths.signInMode(registering, redirect))
    expect([target.name, target.query]).toEqual([name, query])
  })
})
