// The console's book, user and people screens as an administrator opens them:
// a list that fails to load says why with Retry (never "nothing found"), and
// Retry loads it.
import { enableAutoUnmount, flushPromises } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import type { Component } from 'vue'
import { fakeService, type FakeAnswer } from '@/api/testing'
import { mountScreen } from '@/testing/mount'
import { aBook, aListedPerson, aListedUser } from '@/testing/records'
import { freshStoresForEachTest } from '@/testing/session'
import AdminBooksView from './AdminBooksView.vue'
import AdminPeopleView from './AdminPeopleView.vue'
import AdminUsersView from './AdminUsersView.vue'

freshStoresForEachTest()
enableAutoUnmount(afterEach)

/** An answer that fails the first time it is asked for, then gives `data`. */
function failingOnce(failure: FakeAnswer, data: unknown) {
  let asked = 0
  return () => (asked++ === 0 ? failure : { data })
}

const SCREENS: Array<[string, Component, string, unknown, string, string, string]> = [
  [
    'books',
    AdminBooksView,
    'GET /admin/books',
    { books: [aBook({ id: '1', title: 'Atlas' })], total: 1 },
    'admin-books',
    'No books available yet',
    'Atlas',
  ],
  [
    'users',
    AdminUsersView,
    'GET /admin/users',
    { users: [aListedUser({ id: '7', name: 'Sara Karimi' })], total: 1 },
    'admin-users',
    'No users found',
    'Sara Karimi',
  ],
]

describe('console list screens', () => {
  it.each(
    SCREENS.flatMap(
      ([name, ...rest]) =>
        [
          [
            name,
            'with a message',
            { status: 503, data: { detail: 'Database is busy' } },
            'Database is busy',
            ...rest,
          ],
          [name, 'without one', { networkError: true }, `Failed to load ${name}`, ...rest],
        ] as const,
    ),
  )(
    'the %s screen whose list fails to load %s shows why, with Retry, and Retry loads it',
    async (_name, _case, failure, text, screen, call, data, prefix, emptyText, listed) => {
      fakeService({
        'GET /admin/users': { data: { users: [], total: 0 } },
        'GET /admin/categories': { data: [] },
        'GET /admin/online': { data: { count: 0, users: [] } },
        [call]: failingOnce(failure, data),
      })
      const { wrapper } = await mountScreen(screen, { user: 'admin' })
      const failed = wrapper.get(`[data-testid="${prefix}-error"]`)
      expect(failed.get('[data-testid="load-failure-message"]').text()).toBe(text)
      expect(wrapper.text()).not.toContain(emptyText)

      await wrapper.get(`[data-testid="${prefix}-retry"]`).trigger('click')
      await flushPromises()
      expect(wrapper.find(`[data-testid="${prefix}-error"]`).exists()).toBe(false)
      expect(wrapper.text()).toContain(listed)
    },
  )

  it("the people screen shows a person's books inside this window", async () => {
    fakeService({
      'GET /admin/people': { data: { people: [aListedPerson({ id: '4', name: 'Sara Karimi' })], total: 1 } },
    })
    const { wrapper, router } = await mountScreen(AdminPeopleView, { user: 'admin', path: '/admin/people' })
    const view = wrapper.get('[data-testid="person-view"]')
    expect([view.attributes('href'), view.attributes('target')]).toEqual(['/people/4', undefined])
    await view.trigger('click')
    await flushPromises()
    expect(router.currentRoute.value.path).toBe('/people/4')
  })
})
