import { flushPromises } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import { mountScreen } from '@/testing/mount'
import { hasSeenIntro } from '@/platform/appIntro'
import { useLocaleStore } from '@/stores/locale'
import AppIntroView from './AppIntroView.vue'

const openIntro = () => mountScreen(AppIntroView, { path: '/intro', route: '/intro' })

const mainButton = (wrapper: Awaited<ReturnType<typeof openIntro>>['wrapper']) =>
  wrapper.get('[data-testid="intro-next"]')

afterEach(() => localStorage.clear())

describe('AppIntroView', () => {
  it('walks the slides with Next and finishes on the last one with Sign in', async () => {
    const { wrapper, router } = await openIntro()
    expect(wrapper.get('h1').text()).toBe('Specialized dentistry books')
    expect(mainButton(wrapper).text()).toBe('Next')
    expect(mainButton(wrapper).find('svg').exists()).toBe(true)

    await mainButton(wrapper).trigger('click')
    await mainButton(wrapper).trigger('click')
    expect(wrapper.get('h1').text()).toBe('Buy once, study with confidence')
    expect(mainButton(wrapper).text()).toBe('Sign in')
    expect(mainButton(wrapper).find('svg').exists()).toBe(false)
    expect(wrapper.get('[aria-current="step"]').attributes('aria-label')).toBe('Slide 3')

    await mainButton(wrapper).trigger('click')
    await flushPromises()
    expect(hasSeenIntro()).toBe(true)
    expect(router.currentRoute.value.path).toBe('/login')
  })

  it.each([
    ['en', '-1.25rem'],
    ['fa', '1.25rem'],
  ])('in %s, a dot back to slide 1 brings it in from %s', async (language, enter) => {
    const { wrapper } = await openIntro()
    useLocaleStore().current = language
    await nextTick()
    const dots = wrapper.findAll('[role="tab"]')
    await dots[2]!.trigger('click')
    await dots[0]!.trigger('click')
    expect(wrapper.get('h1').text()).toBe('Specialized dentistry books')
    const stage = wrapper.get('[data-testid="intro-stage"]').element as HTMLElement
    expect(stage.style.getPropertyValue('--intro-enter')).toBe(enter)
  })

  it('skips straight to sign-in, replacing the introduction in the history', async () => {
    const { wrapper, router } = await openIntro()
    await wrapper.get('[data-testid="intro-skip"]').trigger('click')
    await flushPromises()
    expect(router.currentRoute.value.path).toBe('/login')
    expect(hasSeenIntro()).toBe(true)
    router.back()
    await flushPromises()
    expect(router.currentRoute.value.path).toBe('/login')
  })
})
