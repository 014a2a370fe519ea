// The native apps offered for download, in the order the download screen and
// the landing page list them, each with its texts and where its file lies.
//   <a v-for="app in appDownloads()" :href="app.href" :download="app.filename">{{ t(app.buttonKey) }}</a>
import { APPS_DOWNLOAD, resolveApiUrl, type NativePlatform } from '@/platform'

export interface AppDownload {
  platform: NativePlatform
  icon: string
  titleKey: string
  descKey: string
  buttonKey: string
  /** Server-relative address of the file, for the system browser. */
  url: string
  /** The same address made absolute, for a link. */
  href: string
  /** The name a browser saves the file under. */
  filename: string
}

type Entry = Omit<AppDownload, 'url' | 'href' | 'filename'>

const ENTRIES: readonly Entry[] = [
  {
    platform: 'android',
    icon: 'mdi:android',
    titleKey: 'appsPage.androidTitle',
    descKey: 'appsPage.androidDesc',
    buttonKey: 'appsPage.downloadAndroid',
  },
  {
    platform: 'windows',
    icon: 'mdi:microsoft-windows',
    titleKey: 'appsPage.windowsTitle',
    descKey: 'appsPage.windowsDesc',
    buttonKey: 'appsPage.downloadWindows',
  },
  {
    platform: 'macos',
    icon: 'mdi:apple',
    titleKey: 'appsPage.macosTitle',
    descKey: 'appsPage.macosDesc',
    buttonKey: 'appsPage.downloadMacos',
  },
  {
    platform: 'linux',
    icon: 'mdi:linux',
    titleKey: 'appsPage.linuxTitle',
    descKey: 'appsPage.linuxDesc',
    buttonKey: 'appsPage.downloadLinux',
  },
]

/** Every download with its texts and addresses. */
export function appDownloads(): AppDownload[] {
  return ENTRIES.map((entry) => {
    const file = APPS_DOWNLOAD[entry.platform]
    return { ...entry, url: file.url, href: resolveApiUrl(file.url), filename: file.filename }
  })
}
