// Wires the API client to the stores that own what it needs: the auth store's
// tokens and sign-out, the interface language and the forced-update dialog.
// The boot calls it once after installing the store container; tests call it
// with their own container.
//   connectApiClient(pinia)
import type { Pinia } from 'pinia'
import { connectSession } from '@/api/client'
import { useAppUpdateStore } from './appUpdate'
import { useAuthStore } from './auth'
import { useLocaleStore } from './locale'

export function connectApiClient(pinia?: Pinia): void {
  // The stores are looked up per call, so each is built from storage only when first needed.
  const auth = () => useAuthStore(pinia)
  connectSession({
    tokens: {
      accessToken: () => auth().token,
      refreshToken: () => auth().refreshToken,
      renewed: (answer) => auth()._applyTokens(answer),
    },
    signOut: () => auth().logout(),
    currentLocale: () => useLocaleStore(pinia).current,
    updateRequired: (detail, locale) => useAppUpdateStore(pinia).showRequiredFromApi(detail, locale),
  })
}
