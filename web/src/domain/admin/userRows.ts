// What a row of the user list offers, shared by the narrow cards and the wide
// table: the four actions with their labels, titles and icons.
import type { AdminUserRecord } from '@/api/types'

export type UserAction = 'library' | 'password' | 'role' | 'block' | 'balance'

export interface UserActionButton {
  action: UserAction
  /** The button's text on a card. */
  labelKey: string
  /** The icon button's title in the table. */
  titleKey: string
  icon: string
  danger?: boolean
}

/** Library, Set password, the role it would give, Block or Unblock. */
export function userActions(user: AdminUserRecord): UserActionButton[] {
  const admin = user.role === 'admin'
  return [
    { action: 'library', labelKey: 'admin.library', titleKey: 'admin.viewLibrary', icon: 'mdi:bookshelf' },
    {
      action: 'password',
      labelKey: 'admin.setPassword',
      titleKey: 'admin.setPassword',
      icon: 'mdi:key-variant',
    },
    {
      action: 'role',
      labelKey: admin ? 'admin.roleUser' : 'admin.roleAdmin',
      titleKey: 'admin.toggleRole',
      icon: 'mdi:shield-crown-outline',
    },
    {
      action: 'block',
      labelKey: user.is_blocked ? 'admin.unblock' : 'admin.block',
      titleKey: user.is_blocked ? 'admin.unblock' : 'admin.block',
      icon: user.is_blocked ? 'mdi:lock-open' : 'mdi:lock',
      danger: !user.is_blocked,
    },
  ]
}

/** Badge classes of the role and the status. */
export const BADGE = {
  admin: 'bg-violet-100 text-violet-800 dark:bg-violet-900/50 dark:text-violet-200',
  user: 'bg-slate-200 text-slate-700 dark:bg-slate-800 dark:text-slate-300',
  blocked: 'bg-red-100 text-red-700 dark:bg-red-900/50 dark:text-red-200',
  active: 'bg-emerald-100 text-emerald-800 dark:bg-emerald-900/50 dark:text-emerald-200',
} as const
