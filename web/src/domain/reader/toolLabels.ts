// Labels the tool controls show for the current choice.
import { SIZES, TOOLS, type Tool } from './annotationRecords'

export function toolOf(tool: Tool) {
  return TOOLS.find((entry) => entry.id === tool) ?? TOOLS[0]
}

/** Catalogue key of the size heading: "Text size" for the text tool, else "Size". */
export function sizeHeadingKey(tool: Tool): string {
  return tool === 'text' ? 'reader.textSize' : 'reader.penSize'
}

/** Catalogue key of a size's label, or null for a size that is none of the three. */
export function sizeLabelKey(size: number): string | null {
  return SIZES.find((entry) => entry.value === size)?.labelKey ?? null
}
