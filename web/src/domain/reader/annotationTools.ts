// The tool, colour and size choices and how each choice changes the others,
// plus the ink swap that keeps dark inks visible on the dark-theme controls.
//   state = chooseTool(state, 'fine')   // size 1.5, colour "#111827" unless a fine ink
import { type Tool, DEFAULT_COLOR, DEFAULT_SIZE, FINE_INKS, NOTE_ACCENT } from './annotationRecords'

export interface ToolChoice {
  tool: Tool
  color: string
  size: number
}

export const INITIAL_TOOLS: ToolChoice = { tool: 'highlighter', color: DEFAULT_COLOR, size: DEFAULT_SIZE }

export function chooseTool(choice: ToolChoice, tool: Tool): ToolChoice {
  const next = { ...choice, tool }
  if (tool === 'fine') {
    next.size = 1.5
    if (!FINE_INKS.includes(next.color)) next.color = FINE_INKS[0]
  }
  if (tool === 'text' && next.color === FINE_INKS[0]) next.color = NOTE_ACCENT
  return next
}

/** A colour choice; picking a colour while erasing goes back to the marker. */
export function chooseColor(choice: ToolChoice, color: string): ToolChoice {
  return { ...choice, color, tool: choice.tool === 'eraser' ? 'highlighter' : choice.tool }
}

const DARK_INKS = new Set(['#111827', '#0f172a', '#000000', '#000'])

/** The colour shown on the tool controls: dark inks turn light in the dark theme. */
export function controlInk(color: string, darkTheme: boolean): string {
  return darkTheme && DARK_INKS.has(color.toLowerCase()) ? '#E2E8F0' : color
}

/** The colour of the tool button's icon: rose for the eraser, else the ink. */
export function toolButtonInk(choice: ToolChoice, darkTheme: boolean): string {
  return choice.tool === 'eraser' ? '#FB7185' : controlInk(choice.color, darkTheme)
}
