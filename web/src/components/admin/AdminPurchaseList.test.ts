import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { testGlobals } from '@/testing/mount'
import { aPurchaseEvent } from '@/testing/records'
import AdminPurchaseList from './AdminPurchaseList.vue'

describe('the purchase list', () => {
  it('names buyers by their number as the user screen does, and others as the service does', () => {
    const items = [
      aPurchaseEvent({ id: '1', user_label: '989121234567' }),
      aPurchaseEvent({ id: '2', user_label: 'sara@example.com' }),
    ]
    const wrapper = mount(AdminPurchaseList, { props: { items }, global: testGlobals() })
    expect(wrapper.findAll('[data-testid="purchase-buyer"]').map((buyer) => buyer.text())).toEqual([
      '09121234567',
      'sara@example.com',
    ])
  })
})
