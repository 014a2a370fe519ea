import { enableAutoUnmount, flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as booksApi from '@/api/books'
import type { PersonRecord } from '@/api/types'
import { mountScreen } from '@/testing/mount'
import { aBook, aPerson, aPersonBook } from '@/testing/records'
import BookCard from '@/components/store/BookCard.vue'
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

  it('says when the person has no published books', async () => {
    const { wrapper } = await openPerson(person({ books: [] }))
    expect(wrapper.get('[data-testid="person-no-books"]').text()).toBe(
      'No published books found for this person.',
    )
  })

  it.each([
    [
      'a message',
      Object.assign(new Error('down'), { response: { status: 404, data: { detail: 'Person not found' } } }),
      'Person not found',
    ],
    [
      'no message',
      Object.assign(new Error('down'), { response: { status: 500, data: {} } }),
      'Failed to load books',
    ],
  ])(
    'a person failing to load with %s shows why with Retry, and Retry loads it',
    async (_case, failure, text) => {
      api.getPerson.mockRejectedValueOnce(failure)
      const { wrapper } = await openPerson(person())
      expect(wrapper.get('[data-testid="person-error"] [data-testid="load-failure-message"]').text()).toBe(
        text,
      )
      await wrapper.get('[data-testid="person-retry"]').trigger('click')
      await flushPromises()
      expect(wrapper.find('[data-testid="person-error"]').exists()).toBe(false)
      expect(wrapper.findAll('[data-testid="person-book"]')).toHaveLength(2)
    },
  )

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

describe('PersonView with a book sold only in packages', () => {
  it('offers no basket button on its tile, and a refused addition says why', async () => {
    const only = aPersonBook({ id: '3', roles: ['authors'], price: 1_000_000, sale_mode: 'package_only' })
    const { wrapper } = await openPerson(person({ books: [only, personBook('2', ['editor'])] }), true)
    const [packageOnly, plain] = wrapper.findAll('[data-testid="person-book"]')
    expect(packageOnly.find('button').exists()).toBe(false)
    expect(packageOnly.get('[data-testid="card-action"]').attributes('href')).toBe('/books/3')
    await plain.get('button').trigger('click')
    expect(wrapper.get('[data-testid="person-message"]').text()).toBe('Added to basket')

    // Should the tile ever ask (an older tile, another control), the basket's refusal is shown.
    wrapper.findAllComponents(BookCard)[0].vm.$emit('add-to-cart', only, 'book')
    await flushPromises()
    expect(wrapper.get('[data-testid="person-message"]').text()).toBe(
      'This book is only available inside a package',
    )
  })
})
