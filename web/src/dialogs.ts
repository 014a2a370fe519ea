// The shell's dialogs, loaded the first time one is shown: they (and the focus
// trap under them) stay out of the first load. Render them with `v-if` on
// their open condition so nothing is fetched until then.
//   <ConfirmDialog v-if="asking" v-model="asking" … />
import { defineAsyncComponent } from 'vue'

export const ConfirmDialog = defineAsyncComponent(() => import('./components/ConfirmDialog.vue'))
export const NameRequiredModal = defineAsyncComponent(() => import('./components/NameRequiredModal.vue'))
export const AppUpdateModal = defineAsyncComponent(() => import('./components/AppUpdateModal.vue'))
export const SignOutDialog = defineAsyncComponent(() => import('./components/account/SignOutDialog.vue'))
