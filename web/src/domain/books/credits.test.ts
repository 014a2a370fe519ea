import { describe, expect, it } from 'vitest'
import { authorsLine, compactCredits, creditedRoles, emptyCredits, normaliseCredits } from './credits'

describe('credit functions', () => {
  it('normalises entries to names and fills every role', () => {
    const names = normaliseCredits({
      authors: [{ id: 1, name: 'Sara' }, 'Reza', { id: 2, name: '' }],
      unknown: ['x'],
    })
    expect(names.authors).toEqual(['Sara', 'Reza'])
    expect(names.translators).toEqual([])
    expect(Object.keys(names)).toEqual(Object.keys(emptyCredits()))
    expect(normaliseCredits(['not', 'an', 'object'])).toEqual(emptyCredits())
  })

  it('compacts names for sending', () => {
    expect(compactCredits({ authors: [' Sara ', ''], editor: ['  '], translators: ['Omid'] })).toEqual({
      authors: ['Sara'],
      translators: ['Omid'],
    })
  })

  it.each([
    [{ credits: { authors: [{ id: 1, name: 'Sara' }, 'Reza'] }, authors: ['ignored'] }, 'Sara، Reza'],
    [{ authors: ['Leila', 'Omid'] }, 'Leila، Omid'],
    [{ credits: {} }, ''],
  ])('the authors line of %j is "%s"', (book, line) => {
    expect(authorsLine(book as never)).toBe(line)
  })

  it('lists the credited roles in display order with links where a person has an id', () => {
    const roles = creditedRoles({
      editor: [{ id: '9', name: 'Sara' }],
      authors: ['Reza', { id: '4', name: 'Leila' }],
      translators: [],
    })
    expect(roles).toEqual([
      {
        role: 'authors',
        people: [
          { id: null, name: 'Reza' },
          { id: '4', name: 'Leila' },
        ],
      },
      { role: 'editor', people: [{ id: '9', name: 'Sara' }] },
    ])
    expect(creditedRoles(null)).toEqual([])
  })
})
