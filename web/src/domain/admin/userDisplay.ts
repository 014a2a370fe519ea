// How the user screen names and describes a user: the phone as people write it
// at home, the one label every confirmation uses, the avatar letter, the client
// platform and the last-opened and purchase times.
import type { AdminUserRecord } from '@/api/types'
import { t } from '@/plugins/i18n'
import { formatDate, formatDateTime, formatPhone, type DateInput } from '@/utils/format'

type Person = Pick<AdminUserRecord, 'name' | 'phone' | 'email'>

/** A stored phone as the console shows it: in its local form, and "—" when there is none. */
export function displayPhone(phone: string | null | undefined): string {
  return phone ? formatPhone(phone) : '—'
}

/** Who a confirmation names: the display phone, else the e-mail, else the name, else "—". */
export function identityLabel(user: Person): string {
  if (user.phone) return displayPhone(user.phone)
  return user.email || user.name || '—'
}

/** The letter on an avatar without a picture. */
export function avatarInitial(user: Person): string {
  const name = user.name?.trim()
  if (name) return name[0].toUpperCase()
  const phone = user.phone?.trim()
  if (phone) return phone[phone.length - 1]
  const email = user.email?.trim()
  if (email) return email[0].toUpperCase()
  return '?'
}

export interface PlatformLabel {
  /** Catalogue key, or null for an unknown platform (shown as "—"). */
  labelKey: string | null
  icon: string
}

const PLATFORMS: Record<string, PlatformLabel> = {
  android: { labelKey: 'admin.platformAndroid', icon: 'mdi:android' },
  windows: { labelKey: 'admin.platformWindows', icon: 'mdi:microsoft-windows' },
  macos: { labelKey: 'admin.platformMacos', icon: 'mdi:apple' },
  linux: { labelKey: 'admin.platformLinux', icon: 'mdi:linux' },
  web: { labelKey: 'admin.platformWeb', icon: 'mdi:web' },
}

const UNKNOWN_PLATFORM: PlatformLabel = { labelKey: null, icon: 'mdi:help-circle-outline' }

/** The label and icon of a user's last client platform. */
export function platformLabel(platform: string | null | undefined): PlatformLabel {
  return (platform && Object.hasOwn(PLATFORMS, platform) && PLATFORMS[platform]) || UNKNOWN_PLATFORM
}

/** The platform's name in the interface language, or "—". */
export function platformName(platform: string | null | undefined): string {
  const { labelKey } = platformLabel(platform)
  return labelKey ? t(labelKey) : '—'
}

/** When the user last opened a client, or "Never opened". */
export function lastOpenedText(value: DateInput): string {
  return formatDateTime(value, { runtimeDefault: true, empty: t('admin.neverOpened') })
}

/** A purchase's date alone, or "—". */
export function purchaseDateText(value: DateInput): string {
  return formatDate(value, { runtimeDefault: true, empty: '—' })
}

/** A purchase's date and time, or "—". */
export function purchaseTimeText(value: DateInput): string {
  return formatDateTime(value, { runtimeDefault: true, empty: '—' })
}

/** The password dialog's local check: a catalogue key to show, or null when the pair may be sent. */
export function passwordProblem(password: string, repeated: string): string | null {
  if (password.length < 8) return 'admin.passwordTooShort'
  if (password !== repeated) return 'admin.passwordMismatch'
  return null
}
