// The console's user list: the users of the last search with the service's
// total, and the role, balance, block and password changes, each of which
// updates the listed user in place. One busy flag and error text for them all;
// only the newest search's answer is taken. A balance is set only if it is
// still the one the administrator saw.
//   const users = useAdminUsersStore(); await users.fetchUsers('0912'); users.userCount
import { defineStore } from 'pinia'
import * as adminApi from '@/api/admin'
import type { AdminUserRecord, Id, Role } from '@/api/types'
import { normaliseList } from '@/domain/admin/listAnswers'
import { detailText, errorStatus } from '@/api/client'
import { t } from '@/plugins/i18n'
import { loadList, newestOnly, runAction, serviceTextOr } from './adminAction'

const userLoads = newestOnly()

export const useAdminUsersStore = defineStore('adminUsers', {
  state: () => ({
    users: [] as AdminUserRecord[],
    totalUsers: 0,
    loading: false,
    error: null as string | null,
    /** Why the last list load failed, so the screen never takes a failure for an empty list. */
    listError: null as string | null,
  }),

  getters: {
    userCount: (state) => state.totalUsers,
    hasError: (state) => Boolean(state.error),
    activeUsers: (state) => state.users.filter((user) => !user.is_blocked),
  },

  actions: {
    async fetchUsers(search: string | null = null): Promise<void> {
      await loadList(
        this,
        userLoads(),
        () => adminApi.listUsers(search || null),
        (answer) => {
          const { items, total } = normaliseList<(typeof this.users)[number]>(answer, 'users')
          this.users = items
          this.totalUsers = total
        },
        serviceTextOr('errors.failedToLoadUsers'),
        'fetchUsers',
      )
    },

    /** Change one listed user after a successful request. */
    changeUser(
      id: Id,
      request: () => Promise<unknown>,
      changes: Partial<AdminUserRecord>,
      fallbackKey: string,
      failureText: (error: unknown) => string = serviceTextOr(fallbackKey),
    ): Promise<boolean> {
      return runAction(
        this,
        async () => {
          await request()
          const user = this.users.find((entry) => String(entry.id) === String(id))
          if (user) Object.assign(user, changes)
          return true
        },
        failureText,
        false,
      )
    },

    updateUserRole(id: Id, role: Role): Promise<boolean> {
      return this.changeUser(
        id,
        () => adminApi.updateUserRole(id, role),
        { role },
        'errors.failedToUpdateRole',
      )
    },

    /**
     * Set a balance, provided the stored one is still `expected` (the one the
     * administrator saw); the service refuses with 409 when it has moved since.
     */
    updateUserBalance(id: Id, balance: number, expected: number): Promise<boolean> {
      return this.changeUser(
        id,
        () => adminApi.updateUserBalance(id, balance, expected),
        { balance },
        'errors.failedToUpdateBalance',
        (error) =>
          errorStatus(error) === 409
            ? t('admin.balanceChanged')
            : (detailText(error) ?? t('errors.failedToUpdateBalance')),
      )
    },

    setUserBlock(id: Id, blocked: boolean): Promise<boolean> {
      return this.changeUser(
        id,
        () => adminApi.setUserBlock(id, blocked),
        { is_blocked: blocked },
        'errors.failedToUpdateBlock',
      )
    },

    setUserPassword(id: Id, password: string): Promise<boolean> {
      return this.changeUser(
        id,
        () => adminApi.setUserPassword(id, password),
        {},
        'errors.failedToUpdatePassword',
      )
    },
  },
})
