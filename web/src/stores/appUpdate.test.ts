import { beforeEach, describe, expect, it } from 'vitest'
import { DISMISSED_VERSION_KEY, type UpdateInfo } from '@/platform/appUpdate'
import { freshPinia } from '@/testing/session'
import { useAppUpdateStore } from './appUpdate'

const info = (fields: Partial<UpdateInfo> = {}): UpdateInfo => ({
  platform: 'macos',
  currentVersion: '0.3.1',
  remoteVersion: '0.4.0',
  force: false,
  downloadUrl: 'https://books.example/cdn/quillmere-macos.dmg',
  apkUrl: 'https://books.example/cdn/quillmere-macos.dmg',
  changelog: [],
  ...fields,
})

beforeEach(() => {
  freshPinia()
  sessionStorage.clear()
})

describe('appUpdate store', () => {
  it('opens only with an info', () => {
    const store = useAppUpdateStore()
    store.show(null)
    expect(store.open).toBe(false)
    store.show(info())
    expect(store.open).toBe(true)
    expect(store.info?.remoteVersion).toBe('0.4.0')
  })

  it('closes a suggestion but keeps a forced dialog open', () => {
    const store = useAppUpdateStore()
    store.show(info())
    store.close()
    expect(store.open).toBe(false)

    store.show(info({ force: true }))
    store.close()
    store.postpone()
    expect(store.open).toBe(true)
    expect(sessionStorage.getItem(DISMISSED_VERSION_KEY)).toBeNull()
  })

  it('remembers a postponed version for this run', () => {
    const store = useAppUpdateStore()
    store.show(info())
    store.postpone()
    expect(store.open).toBe(false)
    expect(sessionStorage.getItem(DISMISSED_VERSION_KEY)).toBe('0.4.0')
  })

  it('shows the forced dialog for the service refusal, whatever was postponed', () => {
    sessionStorage.setItem(DISMISSED_VERSION_KEY, '0.5.0')
    const store = useAppUpdateStore()
    store.showRequiredFromApi({ code: 'app_update_required', min_version: '0.5.0', message_en: 'Too old' })
    expect(store.open).toBe(true)
    expect(store.info).toMatchObject({
      force: true,
      fromApi: true,
      remoteVersion: '0.5.0',
      changelog: ['Too old'],
    })
    store.close()
    expect(store.open).toBe(true)
  })
})
