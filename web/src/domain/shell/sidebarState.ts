// The dashboard sidebar's collapse state, kept in local storage under
// `sidebar_collapsed`: "1" collapsed, "0" expanded, anything else expanded.
import { readLocal, writeLocal } from '@/platform/storage'

export const SIDEBAR_COLLAPSED_KEY = 'sidebar_collapsed'

export function readSidebarCollapsed(): boolean {
  return readLocal(SIDEBAR_COLLAPSED_KEY) === '1'
}

export function writeSidebarCollapsed(collapsed: boolean): void {
  writeLocal(SIDEBAR_COLLAPSED_KEY, collapsed ? '1' : '0')
}
