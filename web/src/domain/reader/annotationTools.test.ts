import { describe, expect, it } from 'vitest'
import { INITIAL_TOOLS, chooseColor, chooseTool, controlInk } from './annotationTools'

describe('tool and colour choices', () => {
  it('the fine line takes size 1.5 and a fine ink; the text tool then turns black to amber', () => {
    const fine = chooseTool(INITIAL_TOOLS, 'fine')
    expect(fine).toEqual({ tool: 'fine', color: '#111827', size: 1.5 })
    expect(chooseTool(fine, 'text')).toEqual({ tool: 'text', color: '#F59E0B', size: 1.5 })
  })

  it('the fine line keeps blue or red ink', () => {
    expect(chooseTool({ ...INITIAL_TOOLS, color: '#DC2626' }, 'fine').color).toBe('#DC2626')
  })

  it('a colour chosen while erasing goes back to the marker', () => {
    expect(chooseColor({ ...INITIAL_TOOLS, tool: 'eraser' }, '#93C5FD')).toMatchObject({
      tool: 'highlighter',
      color: '#93C5FD',
    })
    expect(chooseColor({ ...INITIAL_TOOLS, tool: 'pen' }, '#93C5FD').tool).toBe('pen')
  })

  it.each([
    ['#111827', true, '#E2E8F0'],
    ['#0F172A', true, '#E2E8F0'],
    ['#000', true, '#E2E8F0'],
    ['#111827', false, '#111827'],
    ['#DC2626', true, '#DC2626'],
  ])('ink %s in the dark theme %s shows as %s', (color, dark, shown) => {
    expect(controlInk(color, dark)).toBe(shown)
  })
})
