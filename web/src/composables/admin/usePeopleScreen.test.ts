import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeService, type FakeAnswer } from '@/api/testing'
import { setI18nLocale } from '@/plugins/i18n'
import { aListedPerson } from '@/testing/records'
import { freshPinia } from '@/testing/session'
import { usePeopleScreen } from './usePeopleScreen'

const SARA = aListedPerson({ id: '3', name: 'Sara', book_count: 2 })

beforeEach(() => {
  setI18nLocale('en')
  freshPinia()
})
afterEach(() => vi.useRealTimers())

describe('the people screen', () => {
  it("asks for one page of 200 for the trimmed search, 300 ms after the last keystroke, with the service's total", async () => {
    vi.useFakeTimers()
    const service = fakeService({ 'GET /admin/people': { data: { people: [SARA], total: 250 } } })
    const screen = usePeopleScreen()
    await screen.load()
    screen.search.value = ' Sa'
    await vi.advanceTimersByTimeAsync(200)
    screen.search.value = ' Sara '
    await vi.advanceTimersByTimeAsync(300)
    expect(service.requests.map((request) => request.params)).toEqual([
      { limit: 200, offset: 0 },
      { limit: 200, offset: 0, search: 'Sara' },
    ])
    expect([screen.people.value, screen.total.value]).toEqual([[SARA], 250])
  })

  it.each<[string, FakeAnswer, string]>([
    ['a detail text', { status: 503, data: { detail: 'Busy' } }, 'Busy'],
    ['no detail text', { networkError: true }, 'Failed to load people'],
  ])('a load failing with %s empties the list and says why', async (_case, failure, text) => {
    let fail = false
    fakeService({ 'GET /admin/people': () => (fail ? failure : { data: { people: [SARA], total: 1 } }) })
    const screen = usePeopleScreen()
    await screen.load()
    fail = true
    await screen.load()
    expect([screen.people.value, screen.total.value, screen.error.value]).toEqual([[], 0, text])
  })

  it('a failed removal keeps the list and names the operation', async () => {
    fakeService({
      'GET /admin/people': { data: { people: [SARA], total: 1 } },
      'DELETE /admin/people/3': { status: 500, data: {} },
    })
    const screen = usePeopleScreen()
    await screen.load()
    screen.askDelete(SARA)
    await screen.confirmDelete()
    expect([screen.people.value, screen.error.value]).toEqual([[SARA], 'Failed to remove person'])
  })
})
