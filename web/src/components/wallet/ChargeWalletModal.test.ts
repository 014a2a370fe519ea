import { flushPromises } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { mountScreen } from '@/testing/mount'
import ChargeWalletModal from './ChargeWalletModal.vue'

const grouped = (n: number) => n.toLocaleString()

async function openDialog(props: { requiredAmount: number; currentBalance: number; returnTo?: string }) {
  const { wrapper, router } = await mountScreen(ChargeWalletModal, {
    path: '/books/12',
    attachTo: document.body,
    props: {
      modelValue: true,
      ...props,
      'onUpdate:modelValue': (open: boolean) => wrapper.setProps({ modelValue: open }),
    },
  })
  const dialog = () => document.body.querySelector('[role="dialog"]')
  return { wrapper, router, dialog }
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('ChargeWalletModal', () => {
  it.each([
    [2_000_000, 1_700_000, 300_000, 1_000_000, true],
    [5_000_000, 800_000, 4_200_000, 4_200_000, false],
  ])(
    'price %s with balance %s misses %s and offers %s (hint %s)',
    async (price, balance, missing, offer, hint) => {
      const { dialog } = await openDialog({ requiredAmount: price, currentBalance: balance })
      const text = dialog()!.textContent!
      expect(dialog()!.querySelector('[data-testid="charge-shortfall"]')!.textContent).toContain(
        grouped(missing),
      )
      expect(Boolean(dialog()!.querySelector('[data-testid="charge-suggested-hint"]'))).toBe(hint)
      expect(text).toContain(`Charge ${grouped(offer)} Rials`)
    },
  )

  it('charging closes the dialog and opens the charge form with the amount and the way back', async () => {
    const { wrapper, router, dialog } = await openDialog({
      requiredAmount: 3_000_000,
      currentBalance: 2_500_000,
      returnTo: '/cart',
    })
    ;(dialog()!.querySelector('[data-testid="charge-wallet-button"]') as HTMLButtonElement).click()
    await flushPromises()
    expect(wrapper.props('modelValue')).toBe(false)
    expect(router.currentRoute.value.path).toBe('/wallet')
    expect(router.currentRoute.value.query).toEqual({ amount: '1000000', return: '/cart' })
  })

  it('cancel only closes', async () => {
    const { wrapper, router, dialog } = await openDialog({ requiredAmount: 3_000_000, currentBalance: 0 })
    const cancel = [...dialog()!.querySelectorAll('button')].find(
      (button) => button.textContent?.trim() === 'Cancel',
    )!
    cancel.click()
    await flushPromises()
    expect([wrapper.props('modelValue'), router.currentRoute.value.path]).toEqual([false, '/books/12'])
  })
})
