import { describe, expect, it } from 'vitest'
import { SITE_ORIGIN } from '@/constants/build'
import { apiClient } from './client'
import { fakeService } from './testing'

describe('fakeService', () => {
  it('answers by method and path without the query, refuses the rest by name, and records each call', async () => {
    const service = fakeService({
      'GET /books': { data: ['listed'] },
      'POST /cart/checkout': (request) => ({ status: 402, data: { detail: request.body } }),
    })
    await expect(apiClient.get('/books?page=2', { params: { limit: 5 } })).resolves.toMatchObject({
      data: ['listed'],
    })
    await expect(apiClient.post('/cart/checkout', { book_ids: ['1'] })).rejects.toMatchObject({
      response: { status: 402, data: { detail: { book_ids: ['1'] } } },
    })
    await expect(apiClient.delete(`${SITE_ORIGIN}/cdn/list.json`)).rejects.toMatchObject({
      response: { status: 404, data: { detail: 'The fake service has no answer for DELETE /cdn/list.json' } },
    })
    expect(service.calls).toEqual(['GET /books', 'POST /cart/checkout', 'DELETE /cdn/list.json'])
    expect(service.requests.map(({ params, body }) => [params, body])).toEqual([
      [{ limit: 5 }, undefined],
      [undefined, { book_ids: ['1'] }],
      [undefined, undefined],
    ])
  })
})
