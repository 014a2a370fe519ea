// What the user screen does to a user: the one confirmation dialog that every
// change passes through, and the balance, password and library dialogs. At
// most one of those three is open; the confirmation replaces the balance and
// password dialogs. Changes go through the user store, which updates the user
// on screen in place; the library loads through useLoader, so a late answer
// for an earlier user is dropped.
//   const actions = useUserActions(); actions.askBlock(user); actions.openLibrary(user)
import { reactive, shallowReactive, shallowRef } from 'vue'
import { getUserLibrary } from '@/api/admin'
import type { AdminUserRecord, LibraryEntry } from '@/api/types'
import { t } from '@/plugins/i18n'
import { useLoader } from '@/composables/useLoader'
import { useAdminUsersStore } from '@/stores/adminUsers'
import { formatGrouped } from '@/utils/format'
import { identityLabel, passwordProblem } from '@/domain/admin/userDisplay'

type User = AdminUserRecord

const DEFAULT_ICON = 'mdi:alert-circle-outline'

export function useUserActions() {
  const users = useAdminUsersStore()

  const confirmation = shallowReactive({
    open: false,
    title: '',
    message: '',
    icon: DEFAULT_ICON,
    action: null as (() => Promise<unknown>) | null,
  })
  /** `shown` is the balance the dialog opened with: the service sets the new one only if it is still that. */
  const balance = reactive({
    open: false,
    user: null as User | null,
    value: 0 as number | string,
    shown: 0,
  })
  const password = reactive({
    open: false,
    user: null as User | null,
    password: '',
    repeated: '',
    error: '',
  })
  const libraryUser = shallowRef<User | null>(null)
  const libraryLoader = useLoader(() => getUserLibrary(libraryUser.value!.id), {
    initial: [] as LibraryEntry[],
    errorKey: 'errors.failedToLoadUserLibrary',
    immediate: false,
    keepOnError: false,
  })
  // The dialog's state as one object; `entries`, `loading` and `error` are the loader's.
  const library = reactive({
    open: false,
    user: libraryUser,
    entries: libraryLoader.data,
    loading: libraryLoader.loading,
    error: libraryLoader.error,
  })

  function closeDialogs(): void {
    balance.open = false
    password.open = false
    library.open = false
  }

  function ask(title: string, message: string, icon: string, action: () => Promise<unknown>): void {
    closeDialogs()
    Object.assign(confirmation, { open: true, title, message, icon, action })
  }

  /** The confirm button: run the pending change to its end, then forget it. */
  async function confirm(): Promise<void> {
    const action = confirmation.action
    confirmation.action = null
    await action?.()
  }

  /** Cancel, the backdrop or Escape: nothing is sent. */
  function cancel(): void {
    confirmation.action = null
  }

  function askRole(user: User): void {
    const promote = user.role !== 'admin'
    ask(
      t(promote ? 'admin.confirmRoleAdmin' : 'admin.confirmRoleCustomer'),
      t(promote ? 'admin.confirmRoleAdminMessage' : 'admin.confirmRoleCustomerMessage', {
        email: identityLabel(user),
      }),
      'mdi:shield-crown-outline',
      () => users.updateUserRole(user.id, promote ? 'admin' : 'customer'),
    )
  }

  function askBlock(user: User): void {
    const blocking = !user.is_blocked
    ask(
      t(blocking ? 'admin.confirmBlock' : 'admin.confirmUnblock'),
      t(blocking ? 'admin.confirmBlockMessage' : 'admin.confirmUnblockMessage', {
        email: identityLabel(user),
      }),
      blocking ? 'mdi:lock' : 'mdi:lock-open',
      () => users.setUserBlock(user.id, blocking),
    )
  }

  function openBalance(user: User): void {
    closeDialogs()
    const shown = user.balance ?? 0
    Object.assign(balance, { open: true, user, value: shown, shown })
  }

  function saveBalance(): void {
    const user = balance.user
    if (!user) return
    // A blank field counts as 0, in the question and in the request alike.
    const amount = Number(balance.value) || 0
    const shown = balance.shown
    ask(
      t('admin.confirmBalance'),
      t('admin.confirmBalanceMessage', { email: identityLabel(user), amount: formatGrouped(amount) }),
      'mdi:wallet-outline',
      () => users.updateUserBalance(user.id, amount, shown),
    )
  }

  function openPassword(user: User, typed = '', error = ''): void {
    closeDialogs()
    Object.assign(password, { open: true, user, password: typed, repeated: typed, error })
  }

  function savePassword(): void {
    const user = password.user
    if (!user) return
    password.error = ''
    const problem = passwordProblem(password.password, password.repeated)
    if (problem) {
      password.error = t(problem)
      return
    }
    const typed = password.password
    // Nothing of the typed password stays behind once the question is asked.
    Object.assign(password, { password: '', repeated: '' })
    ask(
      t('admin.confirmSetPassword'),
      t('admin.confirmSetPasswordMessage', { email: identityLabel(user) }),
      'mdi:key-variant',
      async () => {
        if (await users.setUserPassword(user.id, typed)) return
        openPassword(user, typed, users.error || t('errors.failedToUpdatePassword'))
      },
    )
  }

  /** Open the library dialog at once, empty and loading, then fill it with the user's purchases. */
  async function openLibrary(user: User): Promise<void> {
    closeDialogs()
    library.open = true
    libraryUser.value = user
    libraryLoader.data.value = []
    await libraryLoader.load()
  }

  return {
    confirmation,
    balance,
    password,
    library,
    confirm,
    cancel,
    askRole,
    askBlock,
    openBalance,
    saveBalance,
    openPassword,
    savePassword,
    openLibrary,
  }
}
