// State of the update dialog: the info it shows and whether it is open. The
// boot check shows a suggestion; the API client raises the forced dialog when
// the service refuses an outdated client.
import { defineStore } from 'pinia'
import {
  postponeVersion,
  requiredUpdateInfo,
  type UpdateInfo,
  type UpdateRequiredDetail,
} from '@/platform/appUpdate'

export const useAppUpdateStore = defineStore('appUpdate', {
  state: () => ({
    open: false,
    info: null as UpdateInfo | null,
  }),

  actions: {
    /** Open the dialog with this info; without info nothing happens. */
    show(info?: UpdateInfo | null) {
      if (!info) return
      this.info = info
      this.open = true
    },

    /** Close the dialog, unless it shows a forced update. */
    close() {
      if (this.info?.force) return
      this.open = false
    },

    /** "Later": skip this version for the rest of the run, then close. */
    postpone() {
      if (this.info?.force) return
      if (this.info?.remoteVersion) postponeVersion(this.info.remoteVersion)
      this.close()
    },

    /** Show the forced dialog for the service's update-required detail. */
    showRequiredFromApi(detail: UpdateRequiredDetail | null | undefined, locale = 'en') {
      this.show(requiredUpdateInfo(detail, locale))
    },
  },
})
