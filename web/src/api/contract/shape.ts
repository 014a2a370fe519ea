// Shapes of the records in types.ts as run-time key lists, for the contract
// test. The compiler checks that each list names exactly its type's keys, split
// into those the service always sends and those it may leave out, so a type
// change without a list change (or the reverse) fails to build.
import { expect } from 'vitest'

type RequiredKeys<T> = { [K in keyof T]-?: object extends Pick<T, K> ? never : K }[keyof T]
type OptionalKeys<T> = Exclude<keyof T, RequiredKeys<T>>
type Complete<All, Listed> = [Exclude<All, Listed>] extends [never]
  ? unknown
  : { missing: Exclude<All, Listed> }

export interface Shape {
  required: readonly string[]
  optional: readonly string[]
}

/** `shapeOf<BookRecord>()(['id', …], ['owned', …])` */
export function shapeOf<T>() {
  return <R extends readonly RequiredKeys<T>[], O extends readonly OptionalKeys<T>[]>(
    required: R & Complete<RequiredKeys<T>, R[number]>,
    optional: O & Complete<OptionalKeys<T>, O[number]>,
  ): Shape => ({ required: required as readonly string[], optional: optional as readonly string[] })
}

/** The answer carries every key the service must send and none the type does not know. */
export function expectShape(value: unknown, shape: Shape, where: string): void {
  expect(value, where).toBeTypeOf('object')
  expect(value, where).not.toBeNull()
  const keys = Object.keys(value as object)
  expect(
    shape.required.filter((key) => !keys.includes(key)),
    `${where}: keys the type requires but the answer lacks`,
  ).toEqual([])
  expect(
    keys.filter((key) => !shape.required.includes(key) && !shape.optional.includes(key)),
    `${where}: keys the answer has but the type lacks`,
  ).toEqual([])
}

/** Every element of a list has the shape (and the list is not empty, so the check means something). */
export function expectEach(list: unknown, shape: Shape, where: string): void {
  expect(Array.isArray(list), `${where}: a list`).toBe(true)
  expect((list as unknown[]).length, `${where}: not empty`).toBeGreaterThan(0)
  ;(list as unknown[]).forEach((item, index) => expectShape(item, shape, `${where}[${index}]`))
}
