// A boot module: a small install step that receives the application, the
// router and whether it runs on the client (see main.ts for the order).
import type { ViteSSGContext } from 'vite-ssg'

export type BootModule = (context: ViteSSGContext) => void | Promise<void>
