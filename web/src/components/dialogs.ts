// The shell's dialogs, loaded the first time one is shown: they (and the focus
// trap under them) stay out of the first load. Render them with `v-if` on
// their open condition so nothing is fetched until then.
//   <ConfirmDialog v-if="asking" v-model="asking" … />
import { defineAsyncComponent } from 'vue'

export const ConfirmDialog = defineAsyncComponent(() => import('./ConfirmDialog.vue'))
export const NameRequiredModal = defineAsyncComponent(() => import('./NameRequiredModal.vue'))
export const AppUpdateModal = defineAsyncComponent(() => import('./AppUpdateModal.vue'))
export const SignOutDialog = defineAsyncComponent(() => import('./account/SignOutDialog.vue'))
