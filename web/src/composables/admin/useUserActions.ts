// What the user screen does to a user: the one confirmation dialog that every
// change passes through, and the balance, password and library dialogs. At
// most one of those three is open; the confirmation replaces the balance and
// password dialogs. Changes go through the admin store, which updates the user
// on screen in place.
//   const actions = useUserActions(); actions.askBlock(user); actions.openLibrary(user)
import { reactive, shallowReactive } from 'vue'
import { getUserLibrary } from '@/api/admin'
import { errorDetail } from '@/api/client'
import type { AdminUserRecord, LibraryEntry } from '@/api/types'
import { t } from '@/plugins/i18n'
import { useAdminStore } from '@/stores/admin'
import { formatGrouped } from '@/utils/format'
import { identityLabel, passwordProblem } from '@/domain/admin/userDisplay'

type User = AdminUserRecord

const DEFAULT_ICON = 'mdi:alert-circle-outline'

export function useUserActions() {
  const admin = useAdminStore()

  const confirmation = shallowReactive({
    open: false,
    title: '',
    message: '',
    icon: DEFAULT_ICON,
    action: null as (() => Promise<unknown>) | null,
  })
  const balance = reactive({ open: false, user: null as User | null, value: 0 as number | string })
  const password = reactive({
    open: false,
    user: null as User | null,
    password: '',
    repeated: '',
    error: '',
  })
  const library = shallowReactive({
    open: false,
    user: null as User | null,
    entries: [] as LibraryEntry[],
    loading: false,
    error: null as string | null,
  })
  let libraryRequest = 0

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
      () => admin.updateUserRole(user.id, promote ? 'admin' : 'customer'),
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
      () => admin.setUserBlock(user.id, blocking),
    )
  }

  function openBalance(user: User): void {
    closeDialogs()
    Object.assign(balance, { open: true, user, value: user.balance ?? 0 })
  }

  function saveBalance(): void {
    const user = balance.user
    if (!user) return
    // A blank field counts as 0, in the question and in the request alike.
    const amount = Number(balance.value) || 0
    ask(
      t('admin.confirmBalance'),
      t('admin.confirmBalanceMessage', { email: identityLabel(user), amount: formatGrouped(amount) }),
      'mdi:wallet-outline',
      () => admin.updateUserBalance(user.id, amount),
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
        if (await admin.setUserPassword(user.id, typed)) return
        openPassword(user, typed, admin.error || t('errors.failedToUpdatePassword'))
      },
    )
  }

  async function openLibrary(user: User): Promise<void> {
    closeDialogs()
    const request = ++libraryRequest
    Object.assign(library, { open: true, user, entries: [], loading: true, error: null })
    try {
      const body: unknown = await getUserLibrary(user.id)
      if (request === libraryRequest) library.entries = Array.isArray(body) ? body : []
    } catch (error) {
      if (request !== libraryRequest) return
      const detail = errorDetail(error)
      library.error = typeof detail === 'string' && detail ? detail : t('errors.failedToLoadUserLibrary')
    } finally {
      if (request === libraryRequest) library.loading = false
    }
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
