// Who is signed in: the two tokens and the user record, written through to
// local storage so a session survives restarts, plus the account operations.
// This store owns the tokens: the API client reads them and hands renewed ones
// back through the token source wired at boot (see stores/session.ts).
import { defineStore } from 'pinia'
import * as authApi from '@/api/auth'
import {
  detailText,
  errorDetail,
  errorHeader,
  errorMessage,
  errorStatus,
  renewAccessToken,
} from '@/api/client'
import type { OtpAnswer, RefreshAnswer, TokenAnswer, UserRecord } from '@/api/types'
import { getClientPlatform } from '@/platform'
import { readLocal, removeLocal, writeLocal } from '@/platform/storage'
import { t } from '@/plugins/i18n'
import { formatPhone } from '@/utils/format'
import { clearCatalogSnapshots } from './catalogSnapshot'

/** Local storage keys of the signed-in state. */
export const ACCESS_TOKEN_KEY = 'access_token'
export const REFRESH_TOKEN_KEY = 'refresh_token'
export const USER_KEY = 'user'

export interface JwtPayload {
  sub?: string | number
  email?: string | null
  phone?: string | null
  name?: string | null
  role?: string | null
  [claim: string]: unknown
}

/** The payload of a JWT, read without checking its signature; null when it cannot be read. */
export function decodeJwtPayload(token: string | null | undefined): JwtPayload | null {
  if (!token || typeof token !== 'string') return null
  try {
    const part = token.split('.')[1]
    if (!part) return null
    const base64 = part.replace(/-/g, '+').replace(/_/g, '/')
    const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4)
    const bytes = Uint8Array.from(atob(padded), (char) => char.charCodeAt(0))
    const payload: unknown = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes))
    return payload && typeof payload === 'object' && !Array.isArray(payload) ? (payload as JwtPayload) : null
  } catch {
    return null
  }
}

/** The stored user record, or null when missing or not a JSON object. */
function readStoredUser(): UserRecord | null {
  const raw = readLocal(USER_KEY)
  if (!raw) return null
  try {
    const user: unknown = JSON.parse(raw)
    return user && typeof user === 'object' && !Array.isArray(user) ? (user as UserRecord) : null
  } catch {
    return null
  }
}

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' && value ? value : null
}

function firstLetter(text: string | null | undefined): string | null {
  const trimmed = (text ?? '').trim()
  return trimmed ? Array.from(trimmed)[0]!.toUpperCase() : null
}

/** A 429's wait: detail.cooldown_seconds, else Retry-After, else 60; at least 1. */
function cooldownSeconds(error: unknown): number {
  const usable = (value: unknown) => typeof value === 'number' && Number.isFinite(value) && value !== 0
  const detail = errorDetail(error)
  const fromDetail =
    detail && typeof detail === 'object'
      ? (detail as { cooldown_seconds?: unknown }).cooldown_seconds
      : undefined
  const fromHeader = Number.parseInt(errorHeader(error, 'Retry-After') ?? '', 10)
  const seconds = usable(fromDetail) ? (fromDetail as number) : usable(fromHeader) ? fromHeader : 60
  return Math.max(1, seconds)
}

export interface CooldownAnswer {
  cooldown: true
  cooldown_seconds: number
}

/** What an account call answers when it fails, and the message it leaves in `error`. */
interface Failed<T> {
  answer: T
  error: string | null
}

/**
 * Run an account call with `loading` set and `error` cleared while it runs;
 * `failed` turns a failure into the call's answer and the message for `error`.
 */
async function tracked<T>(
  state: { loading: boolean; error: string | null },
  call: () => Promise<T>,
  failed: (failure: unknown) => Failed<T>,
): Promise<T> {
  state.loading = true
  state.error = null
  try {
    return await call()
  } catch (failure) {
    const { answer, error } = failed(failure)
    state.error = error
    return answer
  } finally {
    state.loading = false
  }
}

/** Why a sign-in code was refused: a wrong code, a blocked account, or the service's reason. */
function verifyFailure(failure: unknown): string {
  const status = errorStatus(failure)
  if (status === 401) return t('errors.otpVerifyFailed')
  if (status === 403) return detailText(failure) ?? t('auth.accountBlocked')
  return detailText(failure) ?? t('errors.otpVerifyFailed')
}

export const useAuthStore = defineStore('auth', {
  state: () => ({
    user: readStoredUser(),
    token: readLocal(ACCESS_TOKEN_KEY),
    refreshToken: readLocal(REFRESH_TOKEN_KEY),
    loading: false,
    error: null as string | null,
  }),

  getters: {
    isAuthenticated: (state): boolean => !!state.token,
    isAdmin: (state): boolean => !!state.token && state.user?.role === 'admin',
    userEmail: (state): string | null =>
      textOrNull(state.user?.email) ?? textOrNull(decodeJwtPayload(state.token)?.email),
    displayName: (state): string | null => (state.user?.name ?? '').trim() || null,
    displayIdentifier: (state): string | null => {
      const phone = textOrNull(state.user?.phone)
      return phone ? formatPhone(phone) : textOrNull(state.user?.email)
    },
    avatarInitial: (state): string =>
      firstLetter(state.user?.name) ??
      firstLetter(state.user?.phone) ??
      firstLetter(state.user?.email) ??
      'U',
    needsName: (state): boolean => !!state.token && !(state.user?.name ?? '').trim(),
  },

  actions: {
    _persistUser() {
      if (this.user) writeLocal(USER_KEY, JSON.stringify(this.user))
      else removeLocal(USER_KEY)
    },

    /** Take the tokens of a sign-in or refresh answer; fill the user from the token's claims. */
    _applyTokens(answer: Partial<TokenAnswer | RefreshAnswer> | null | undefined) {
      const accessToken = answer?.access_token
      // An answer without a token signs nobody in; callers treat it as a failure.
      if (!accessToken || typeof accessToken !== 'string') throw new Error('answer without access_token')
      this.token = accessToken
      writeLocal(ACCESS_TOKEN_KEY, accessToken)
      if (answer.refresh_token) {
        this.refreshToken = answer.refresh_token
        writeLocal(REFRESH_TOKEN_KEY, answer.refresh_token)
      }
      const claims = decodeJwtPayload(accessToken)
      if (!claims) return
      this.user = {
        id: claims.sub as UserRecord['id'],
        email: textOrNull(claims.email),
        phone: textOrNull(claims.phone),
        name: textOrNull(claims.name),
        role: claims.role === 'admin' ? 'admin' : 'customer',
        avatar_url: this.user?.avatar_url ?? null,
      }
      this._persistUser()
    },

    syncTokenFromStorage() {
      this.token = readLocal(ACCESS_TOKEN_KEY)
      this.refreshToken = readLocal(REFRESH_TOKEN_KEY)
      if (!this.token) this.user = null
    },

    /** The access token as storage holds it now, so callers outside the API client follow a renewal. */
    currentAccessToken(): string | null {
      this.syncTokenFromStorage()
      return this.token
    },

    /** Ask for a sign-in code. Yields the answer, a cooldown answer on 429, or null. */
    async requestOtp(request: authApi.OtpRequest): Promise<OtpAnswer | CooldownAnswer | null> {
      return tracked<OtpAnswer | CooldownAnswer | null>(
        this,
        () => authApi.requestOtp(request),
        (failure) =>
          errorStatus(failure) === 429
            ? { answer: { cooldown: true, cooldown_seconds: cooldownSeconds(failure) }, error: null }
            : { answer: null, error: detailText(failure) ?? t('errors.otpRequestFailed') },
      )
    },

    /** Sign in with a code; on success the profile is fetched too. */
    async verifyOtp(verification: authApi.OtpVerification): Promise<boolean> {
      return tracked(
        this,
        async () => {
          this._applyTokens(await authApi.verifyOtp(verification))
          await this.fetchMe()
          return true
        },
        (failure) => ({ answer: false, error: verifyFailure(failure) }),
      )
    },

    /** The profile from the service; null when signed out or on failure. */
    async fetchMe(): Promise<UserRecord | null> {
      this.syncTokenFromStorage()
      if (!this.token) return null
      try {
        const answer = await authApi.getMe()
        this.syncTokenFromStorage()
        // A forced sign-out may have happened meanwhile; never resurrect the user then.
        if (!this.token) return null
        const { id, email, phone, name, role, avatar_url } = answer
        this.user = { id, email, phone, name, role, avatar_url }
        this._persistUser()
        return answer
      } catch {
        this.syncTokenFromStorage()
        return null
      }
    },

    /** Change profile fields; failures reach the caller. */
    async updateMe(fields: Record<string, unknown>) {
      const answer = await authApi.updateMe(fields)
      if (this.user) {
        const { name, phone, avatar_url } = answer
        this.user = {
          ...this.user,
          ...(name !== undefined && { name }),
          ...(phone !== undefined && { phone }),
          ...(avatar_url !== undefined && { avatar_url }),
        }
        this._persistUser()
      }
      return answer
    },

    /** Upload a new avatar image; failures reach the caller. */
    async uploadAvatar(file: Blob) {
      const answer = await authApi.uploadAvatar(file)
      if (this.user) {
        this.user = { ...this.user, avatar_url: answer?.avatar_url ?? null }
        this._persistUser()
      }
      return answer
    },

    /**
     * Forget the session on this device at once, and tell the service to end it
     * without waiting: signing out never hangs on the network.
     */
    logout() {
      const refreshToken = this.refreshToken
      this.user = null
      this.token = null
      this.refreshToken = null
      removeLocal(ACCESS_TOKEN_KEY)
      removeLocal(REFRESH_TOKEN_KEY)
      removeLocal(USER_KEY)
      // The store's kept screen may show what this user owns; the next person starts without it.
      clearCatalogSnapshots()
      if (refreshToken) {
        authApi.logout(refreshToken).catch(() => {
          // This device has forgotten the token either way; left alive, it runs out on its own.
        })
      }
    },

    async login(credentials: Record<string, unknown>): Promise<boolean> {
      return tracked(
        this,
        async () => {
          this._applyTokens(await authApi.login(credentials))
          return true
        },
        (failure) => ({ answer: false, error: errorMessage(failure, t('errors.loginFailed')) }),
      )
    },

    async register(fields: Record<string, unknown>): Promise<boolean> {
      return tracked(
        this,
        async () => {
          await authApi.register(fields)
          return true
        },
        (failure) => ({ answer: false, error: errorMessage(failure, t('errors.registrationFailed')) }),
      )
    },

    /**
     * Renew the tokens; any failure signs out. It joins the client's shared
     * refresh, which sends the refresh token current at that moment and hands
     * the answer back to `_applyTokens`, so a rotated token is never sent again.
     */
    async refreshSession(): Promise<boolean> {
      if (!this.refreshToken) return false
      try {
        await renewAccessToken()
        return true
      } catch {
        this.logout()
        return false
      }
    },

    async changePassword({ currentPassword, newPassword }: { currentPassword: string; newPassword: string }) {
      return tracked(
        this,
        async () => {
          await authApi.changePassword(currentPassword, newPassword, this.refreshToken)
          return true
        },
        (failure) => ({ answer: false, error: errorMessage(failure, t('errors.failedToChangePassword')) }),
      )
    },

    /** Tell the service this user is online; answers and failures are ignored. */
    async sendHeartbeat(): Promise<void> {
      if (!this.token) return
      try {
        await authApi.sendHeartbeat(getClientPlatform())
      } catch {
        // Presence is best effort; the next beat tries again.
      }
    },
  },
})
