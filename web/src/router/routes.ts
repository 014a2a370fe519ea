// The route table. Screens load lazily on first use; the shop's layout loads at
// start, the console's with its first screen (customers never load it).
// Flags in `meta` are merged from parent to child by the router.
import type { RouteRecordRaw } from 'vue-router'
import { withCatalogueSection } from '@/plugins/i18n'
import DashboardLayout from '@/layouts/DashboardLayout.vue'
import { routeNames } from './paths'

declare module 'vue-router' {
  interface RouteMeta {
    /** Key below `nav` in the catalogue naming the document title. */
    title?: string
    /** Only for signed-in users. */
    auth?: boolean
    /** Only for administrators. */
    admin?: boolean
    /** Only for signed-out users. */
    guest?: boolean
    /** Only inside the native host. */
    nativeOnly?: boolean
  }
}

export const routes: RouteRecordRaw[] = [
  {
    path: '/',
    name: routeNames.landing,
    // The landing page also offers the app downloads, whose texts are the account section's.
    component: () =>
      withCatalogueSection(
        'pages',
        withCatalogueSection('account', import('@/views/public/LandingView.vue')),
      ),
    meta: { guest: true, title: 'home' },
  },
  // The desktop window opens the entry file by name.
  { path: '/index.html', redirect: '/' },
  {
    path: '/intro',
    name: routeNames.intro,
    component: () => withCatalogueSection('intro', import('@/views/intro/AppIntroView.vue')),
    meta: { guest: true, nativeOnly: true, title: 'intro' },
  },
  {
    path: '/login',
    name: 'Login',
    component: () => import('@/views/auth/LoginView.vue'),
    meta: { guest: true, title: 'login' },
  },
  {
    path: '/register',
    name: routeNames.register,
    component: () => import('@/views/auth/RegisterView.vue'),
    meta: { guest: true, title: 'register' },
  },
  {
    path: '/terms',
    name: 'Terms',
    component: () => withCatalogueSection('pages', import('@/views/public/TermsView.vue')),
    meta: { title: 'terms' },
  },
  {
    path: '/help',
    name: 'Help',
    component: () => withCatalogueSection('pages', import('@/views/public/HelpView.vue')),
    meta: { title: 'help' },
  },
  {
    path: '/',
    component: DashboardLayout,
    children: [
      {
        path: '/books',
        name: routeNames.bookStore,
        component: () => import('@/views/store/BookStoreView.vue'),
        meta: { title: 'store' },
      },
      {
        path: '/books/:id',
        name: 'BookDetail',
        component: () => withCatalogueSection('account', import('@/views/store/BookDetailView.vue')),
        meta: { title: 'bookDetail' },
      },
      { path: '/packages', redirect: '/books' },
      {
        path: '/packages/:id',
        name: 'PackageDetail',
        component: () => withCatalogueSection('account', import('@/views/store/PackageDetailView.vue')),
        meta: { title: 'packageDetail' },
      },
      {
        path: '/people/:id',
        name: 'Person',
        component: () => import('@/views/store/PersonView.vue'),
        meta: { title: 'personBooks' },
      },
      {
        path: '/library',
        name: 'MyLibrary',
        component: () => import('@/views/library/MyLibraryView.vue'),
        meta: { auth: true, title: 'library' },
      },
      {
        path: '/cart',
        name: 'Cart',
        component: () => withCatalogueSection('account', import('@/views/cart/CartView.vue')),
        meta: { auth: true, title: 'cart' },
      },
      {
        path: '/wallet',
        name: 'Wallet',
        component: () => withCatalogueSection('account', import('@/views/wallet/WalletView.vue')),
        meta: { auth: true, title: 'wallet' },
      },
      {
        path: '/bookmarks',
        name: 'Bookmarks',
        component: () => withCatalogueSection('reader', import('@/views/library/BookmarksView.vue')),
        meta: { auth: true, title: 'bookmarks' },
      },
      {
        path: '/notes',
        name: routeNames.notes,
        component: () => withCatalogueSection('reader', import('@/views/library/NotesView.vue')),
        meta: { auth: true, title: 'notes' },
      },
      {
        path: '/profile',
        name: 'Profile',
        component: () => withCatalogueSection('account', import('@/views/account/ProfileView.vue')),
        meta: { auth: true, title: 'profile' },
      },
      {
        path: '/apps',
        name: 'AppsDownload',
        component: () => withCatalogueSection('account', import('@/views/apps/AppsDownloadView.vue')),
        meta: { auth: true, title: 'apps' },
      },
    ],
  },
  {
    path: '/reader/:id',
    name: 'Reader',
    component: () => withCatalogueSection('reader', import('@/views/reader/ReaderView.vue')),
    meta: { auth: true, title: 'reader' },
  },
  {
    path: '/admin',
    component: () => withCatalogueSection('admin', import('@/layouts/AdminPanelLayout.vue')),
    meta: { auth: true, admin: true },
    children: [
      { path: '', redirect: '/admin/books' },
      {
        path: 'books',
        name: 'AdminBooks',
        component: () => import('@/views/admin/AdminBooksView.vue'),
        meta: { title: 'adminBooks' },
      },
      {
        path: 'packages',
        name: 'AdminPackages',
        component: () => import('@/views/admin/AdminPackagesView.vue'),
        meta: { title: 'adminPackages' },
      },
      {
        path: 'categories',
        name: 'AdminCategories',
        component: () => import('@/views/admin/AdminCategoriesView.vue'),
        meta: { title: 'adminCategories' },
      },
      {
        path: 'tags',
        name: 'AdminTags',
        component: () => import('@/views/admin/AdminTagsView.vue'),
        meta: { title: 'adminTags' },
      },
      {
        path: 'people',
        name: 'AdminPeople',
        component: () => import('@/views/admin/AdminPeopleView.vue'),
        meta: { title: 'adminPeople' },
      },
      {
        path: 'users',
        name: 'AdminUsers',
        component: () => import('@/views/admin/AdminUsersView.vue'),
        meta: { title: 'adminUsers' },
      },
      {
        path: 'purchases',
        name: 'AdminPurchases',
        component: () => import('@/views/admin/AdminPurchasesView.vue'),
        meta: { title: 'adminPurchases' },
      },
      {
        path: 'sales',
        name: 'AdminSales',
        component: () => import('@/views/admin/AdminSalesView.vue'),
        meta: { title: 'adminSales' },
      },
    ],
  },
]
