// The widths where script switches layouts, named once. They are Tailwind's
// breakpoints, so a screen's script and its `sm:`/`md:` classes change together.
import { breakpointsTailwind, useBreakpoints } from '@vueuse/core'

/** `wide`: the tables and side-by-side layouts (Tailwind `md`, 768 px and up). `narrow`: phone-sized, below `sm` (640 px). */
export function useLayoutWidth() {
  const breakpoints = useBreakpoints(breakpointsTailwind)
  return { wide: breakpoints.greaterOrEqual('md'), narrow: breakpoints.smaller('sm') }
}
