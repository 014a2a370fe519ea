import { describe, expect, it } from 'vitest'
import {
  amountFromQuery,
  chargeLimitBroken,
  settledAmount,
  shortfall,
  stepDown,
  stepUp,
  suggestedCharge,
} from './charge'

describe('shortfall and suggested charge', () => {
  it.each([
    // required, balance, shortfall, suggested charge
    [2_000_000, 1_700_000, 300_000, 1_000_000],
    [5_000_000, 800_000, 4_200_000, 4_200_000],
    [1_000_000, 3_000_000, 0, 1_000_000],
    [2_000_000.4, 999_999.6, 1_000_000, 1_000_000],
    [null, undefined, 0, 1_000_000],
    [3_000_000_000, 0, 3_000_000_000, 1_000_000_000],
  ])('paying %s from %s misses %s and suggests %s', (required, balance, missing, suggested) => {
    expect(shortfall(required, balance)).toBe(missing)
    expect(suggestedCharge(shortfall(required, balance))).toBe(suggested)
  })
})

describe('charge amount', () => {
  it.each([
    ['2500000', 2_500_000],
    [['3000000', '9000000'], 3_000_000],
    ['500', 1_000_000],
    ['2000000000', 1_000_000_000],
    ['1500000.6', 1_500_001],
    ['abc', null],
    ['0', null],
    ['-5000000', null],
    ['', null],
    [undefined, null],
  ])('the query %j presets %s', (query, expected) => {
    expect(amountFromQuery(query)).toBe(expected)
  })

  it.each([
    [1_500_000.6, 1_500_001],
    ['1500000.4', 1_500_000],
    [999_999, 1_000_000],
    ['', 1_000_000],
    ['abc', 1_000_000],
    [5_000_000_000, 1_000_000_000],
  ])('leaving the field with %j keeps %s', (typed, kept) => {
    expect(settledAmount(typed)).toBe(kept)
  })

  it.each([
    [1_000_000, 1_000_000, 2_000_000],
    [1_500_000, 1_000_000, 2_500_000],
    [5_000_000, 4_000_000, 6_000_000],
    [1_000_000_000, 999_000_000, 1_000_000_000],
    [999_500_000, 998_500_000, 1_000_000_000],
  ])('the steps from %s go down to %s and up to %s', (from, down, up) => {
    expect([stepDown(from), stepUp(from)]).toEqual([down, up])
  })

  it.each([
    [999_999, 'min'],
    [Number.NaN, 'min'],
    [1_000_000, null],
    [1_000_000_000, null],
    [1_000_000_001, 'max'],
  ])('%s breaks the limit %s', (value, limit) => {
    expect(chargeLimitBroken(value)).toBe(limit)
  })
})
