// The console's user list: the users of the last search with the service's
// total, and the role, balance, block and password changes, each of which
// updates the listed user in place. One busy flag and error text for them all.
//   const users = useAdminUsersStore(); await users.fetchUsers('0912'); users.userCount
import { defineStore } from 'pinia'
import * as adminApi from '@/api/admin'
import type { AdminUserRecord, Id, Role } from '@/api/types'
import { normaliseList } from '@/domain/admin/listAnswers'
import { runAction, serviceTextOr } from './adminAction'

export const useAdminUsersStore = defineStore('adminUsers', {
  state: () => ({
    users: [] as AdminUserRecord[],
    totalUsers: 0,
    loading: false,
    error: null as string | null,
  }),

  getters: {
    userCount: (state) => state.totalUsers,
    hasError: (state) => Boolean(state.error),
    activeUsers: (state) => state.users.filter((user) => !user.is_blocked),
  },

  actions: {
    async fetchUsers(search: string | null = null): Promise<void> {
      await runAction(
        this,
        async () => {
          const answer = await adminApi.listUsers(search || null)
          const { items, total } = normaliseList<(typeof this.users)[number]>(answer, 'users')
          this.users = items
          this.totalUsers = total
        },
        serviceTextOr('errors.failedToLoadUsers'),
        undefined,
        'fetchUsers',
      )
    },

    /** Change one listed user after a successful request. */
    changeUser(
      id: Id,
      request: () => Promise<unknown>,
      changes: Partial<AdminUserRecord>,
      fallbackKey: string,
    ): Promise<boolean> {
      return runAction(
        this,
        async () => {
          await request()
          const user = this.users.find((entry) => String(entry.id) === String(id))
          if (user) Object.assign(user, changes)
          return true
        },
        serviceTextOr(fallbackKey),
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

    updateUserBalance(id: Id, balance: number): Promise<boolean> {
      return this.changeUser(
        id,
        () => adminApi.updateUserBalance(id, balance),
        { balance },
        'errors.failedToUpdateBalance',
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
