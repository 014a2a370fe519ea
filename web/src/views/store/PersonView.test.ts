import { enableAutoUnmount, flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as booksApi from '@/api/books'
import type { PersonRecord } from '@/api/types'
import { mountScreen } from '@/testing/mount'
import { aBook, aPerson, aPersonBook } from '@/testing/records'
import PersonView from './PersonView.vue'

vi.mock('@/api/books', () => ({ getPerson: vi.fn(), getMyLibrary: vi.fn() }))

const api = vi.mocked(booksApi)

const personBook = (id: string, roles: string[]) => aPersonBook({ id, roles, price: 1_000_000 })

const person = (fields: Partial<PersonRecord> = {}) =>
  aPerson({
    id: '4',
    name: 'Dr. Sara Karimi',
    books: [personBook('1', ['editor']), personBook('2', ['authors', 'translators'])],
    ...fields,
  })

async function openPerson(answer: PersonRecord | Error, signedIn = false) {
  if (answer instanceof Error) api.getPerson.mockRejectedValue(answer)
  else api.getPerson.mockResolvedValue(answer)
  return mountScreen(PersonView, {
    path: '/people/4?from=book',
    route: '/people/:id',
    user: signedIn ? 'customer' : null,
  })
}

beforeEach(() => {
  vi.resetAllMocks()
  localStorage.clear()
  api.getMyLibrary.mockResolvedValue({ books: [] })
})

enableAutoUnmount(afterEach)

describe('PersonView', () => {
  it('lists the books with the roles the person had on each', async () => {
    const { wrapper } = await openPerson(person())
    expect(wrapper.get('[data-testid="person-name"]').text()).toBe('Dr. Sara Karimi')
    expect(wrapper.text()).toContain('Books by Dr. Sara Karimi')
    expect(wrapper.findAll('[data-testid="person-book-roles"]').map((line) => line.text())).toEqual([
      'Roles: Editor',
      'Roles: Author(s) · Translator(s)',
    ])
    expect(api.getMyLibrary).not.toHaveBeenCalled()
  })

  it.each([
    [person({ books: [] }), 'person-no-books', 'No published books found for this person.'],
    [
      Object.assign(new Error('down'), { response: { status: 500, data: {} } }),
      'person-error',
      'Failed to load books',
    ],
  ])('shows the empty or failed state', async (answer, testId, text) => {
    const { wrapper } = await openPerson(answer as PersonRecord)
    expect(wrapper.get(`[data-testid="${testId}"]`).text()).toBe(text)
  })

  it('sends a guest who adds a book to sign in and back here', async () => {
    const { wrapper, router } = await openPerson(person())
    await wrapper.findAll('[data-testid="person-book"]')[0].find('button').trigger('click')
    await flushPromises()
    expect(router.currentRoute.value.path).toBe('/login')
    expect(router.currentRoute.value.query).toEqual({ redirect: '/people/4?from=book' })
  })

  it('marks library books as owned and adds the others to the basket', async () => {
    api.getMyLibrary.mockResolvedValue({ books: [aBook({ id: '1' })] })
    const { wrapper } = await openPerson(person(), true)
    const cards = wrapper.findAll('[data-testid="person-book"]')
    expect(cards[0].text()).toContain('Owned')
    await cards[1].find('button').trigger('click')
    expect(
      JSON.parse(localStorage.getItem('quillmere_cart_7')!).map((item: { id: string }) => item.id),
    ).toEqual(['2'])
  })
})
