// Calls of the service's /auth endpoints. Each yields the answer's body.
import { apiClient } from './client'
import type { OkAnswer, OtpAnswer, TokenAnswer, UserRecord } from './types'

export type { TokenAnswer }

export type OtpChannel = 'phone' | 'email'

export interface OtpRequest {
  channel: OtpChannel
  phone?: string
  email?: string
}

export interface OtpVerification extends OtpRequest {
  code: string
  name?: string | null
}

function identifier({ channel, phone, email }: OtpRequest) {
  return channel === 'phone' ? { channel, phone } : { channel, email }
}

export async function getAuthOptions(): Promise<{ email_otp_enabled: boolean }> {
  return (await apiClient.get('/auth/options')).data
}

/** Ask for a one-time code; the answer says how long until the next one may be asked. */
export async function requestOtp(request: OtpRequest): Promise<OtpAnswer> {
  return (await apiClient.post('/auth/otp/request', identifier(request))).data
}

/** Sign in (or register) with a code; `name` is sent only when given. */
export async function verifyOtp(verification: OtpVerification): Promise<TokenAnswer> {
  const body: Record<string, unknown> = { ...identifier(verification), code: verification.code }
  if (verification.name) body.name = verification.name
  return (await apiClient.post('/auth/otp/verify', body)).data
}

export async function login(credentials: Record<string, unknown>): Promise<Omit<TokenAnswer, 'user'>> {
  return (await apiClient.post('/auth/login', credentials)).data
}

export async function register(fields: Record<string, unknown>): Promise<unknown> {
  return (await apiClient.post('/auth/register', fields)).data
}

export async function getMe(): Promise<UserRecord> {
  return (await apiClient.get('/auth/me')).data
}

/** Change profile fields; the answer is the whole updated user. */
export async function updateMe(fields: Record<string, unknown>): Promise<UserRecord> {
  return (await apiClient.patch('/auth/me', fields)).data
}

/** Upload an avatar image; the answer is the whole updated user. */
export async function uploadAvatar(file: Blob): Promise<UserRecord> {
  const form = new FormData()
  form.append('file', file)
  return (await apiClient.post('/auth/me/avatar', form)).data
}

/**
 * Change the password. The service then ends the user's other sessions; the one
 * whose refresh token is given here (this device's) stays signed in.
 */
export async function changePassword(
  currentPassword: string,
  newPassword: string,
  refreshToken?: string | null,
): Promise<unknown> {
  const body = {
    current_password: currentPassword,
    new_password: newPassword,
    ...(refreshToken && { refresh_token: refreshToken }),
  }
  return (await apiClient.post('/auth/me/password', body)).data
}

/** End the session of this refresh token on the service; it answers alike whether the token existed. */
export async function logout(refreshToken: string): Promise<void> {
  await apiClient.post('/auth/logout', { refresh_token: refreshToken })
}

/** Tell the service this user is online, from which platform. */
export async function sendHeartbeat(platform?: string): Promise<OkAnswer> {
  return (await apiClient.post('/auth/presence/heartbeat', platform ? { platform } : {})).data
}
