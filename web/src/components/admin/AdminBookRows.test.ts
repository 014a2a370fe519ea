import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { testGlobals } from '@/testing/mount'
import { aBook } from '@/testing/records'
import AdminBookCards from './AdminBookCards.vue'
import AdminBookTable from './AdminBookTable.vue'

describe('the book rows of the console', () => {
  const books = [
    aBook({ id: '1', text_status: 'ready' }),
    aBook({ id: '2', text_status: 'pending' }),
    aBook({ id: '3', text_status: 'failed' }),
    aBook({ id: '4', text_status: 'none' }),
    aBook({ id: '5' }),
  ]

  it.each([
    ['table', AdminBookTable],
    ['cards', AdminBookCards],
  ])('the %s label how far the text of each book has been read, and nothing when unknown', (_name, list) => {
    const wrapper = mount(list, { props: { books }, global: testGlobals() })
    const labels = wrapper
      .findAll('[data-testid="book-row"]')
      .map((row) => row.find('[data-testid="book-text-status"]'))
      .map((label) => (label.exists() ? [label.attributes('data-text-status'), label.text()] : null))
    expect(labels).toEqual([
      ['ready', 'Searchable'],
      ['pending', 'Reading text'],
      ['failed', 'Text unreadable'],
      ['none', 'No text'],
      null,
    ])
  })
})
