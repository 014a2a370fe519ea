// Drawing on the page: the chosen tool, colour and size, annotate mode and the
// tools panel, pointer capture (coalesced events, spacing filter, one live
// repaint per frame, stylus eraser, rejection of other pointers), the eraser
// cursor, text-note drafts, Clear page, undo and redo, and leaving annotate
// mode. Records, their saving and the undo history belong to the annotation
// sync it is given. A typed note is only thrown away on purpose (Cancel,
// Escape): Done, the tools toggle, another tool and a page change save it to
// the page it was pinned on.
//   const annotator = useAnnotator(host, sync, { rightToLeft: () => locale.isRTL })
//   <div @pointerdown="annotator.pointerDown" …>
import { useEventListener, useTimeoutFn } from '@vueuse/core'
import { computed, ref, shallowRef, watch, type Ref, type ShallowRef } from 'vue'
import { type Point, type Tool, BRUSHES, isBrush } from '@/domain/reader/annotationRecords'
import { type ToolChoice, INITIAL_TOOLS, chooseColor, chooseTool } from '@/domain/reader/annotationTools'
import { eraseSteps, eraserRadius } from '@/domain/reader/eraser'
import { editorPlacement, noteAccent } from '@/domain/reader/textNotes'
import type { AnnotationSync } from './annotationSync'

/** What the annotator needs of the reader screen. */
export interface AnnotationHost {
  state: {
    currentPage: Ref<number>
    annotateMode: Ref<boolean>
    toolsOpen: Ref<boolean>
    contentsOpen: Ref<boolean>
    drawing: Ref<boolean>
    readerContainer: ShallowRef<HTMLElement | null>
  }
  narrow: Readonly<Ref<boolean>>
}

export interface TextDraft {
  /** The page the note is pinned on; it is saved there even after a page change. */
  page: number
  pinX: number
  pinY: number
  editorX: number
  editorY: number
  body: string
  accent: string
}

interface ActivePointer {
  id: number
  type: string
  erasing: boolean
}

/** How soon marks that undo or redo took out or brought back go to the service. */
export const UNDO_FLUSH_MS = 1500

/** A stylus pressed with its eraser end (or eraser button). */
export function isStylusEraser(event: Pick<PointerEvent, 'pointerType' | 'button' | 'buttons'>): boolean {
  return event.pointerType === 'pen' && (event.button === 5 || (event.buttons & 32) !== 0)
}

/** A pointer position in page percent, clamped to the page; null when the box has no size. */
export function pagePosition(event: Pick<PointerEvent, 'clientX' | 'clientY'>, box: DOMRect): Point | null {
  if (box.width <= 0 || box.height <= 0) return null
  const clamp = (value: number) => Math.min(100, Math.max(0, value))
  return [
    clamp(((event.clientX - box.left) / box.width) * 100),
    clamp(((event.clientY - box.top) / box.height) * 100),
  ]
}

export function useAnnotator(
  host: AnnotationHost,
  sync: AnnotationSync,
  options: { rightToLeft: () => boolean },
) {
  const { state } = host
  const choice = ref<ToolChoice>({ ...INITIAL_TOOLS })
  /** Page width ÷ height of the page box; 1 while it has no size. */
  const aspect = ref(1)
  const live = shallowRef<Point[]>([])
  const cursor = shallowRef<Point | null>(null)
  const draft = ref<TextDraft | null>(null)

  let active: ActivePointer | null = null
  let raw: Point[] = []
  let lastErase: Point | null = null
  let frame: number | undefined

  const radius = computed(() => eraserRadius(choice.value.size))
  const liveBrush = computed(() =>
    isBrush(choice.value.tool) && !active?.erasing ? choice.value.tool : null,
  )

  function measure(): DOMRect | null {
    const box = state.readerContainer.value?.getBoundingClientRect() ?? null
    aspect.value = box && box.width > 0 && box.height > 0 ? box.width / box.height : 1
    return box
  }
  useEventListener(window, 'resize', measure)

  function closePanelWhenNarrow() {
    if (host.narrow.value) state.toolsOpen.value = false
  }

  function setTool(tool: Tool) {
    if (tool !== 'eraser') cursor.value = null
    if (tool !== 'text') saveDraft()
    choice.value = chooseTool(choice.value, tool)
    state.annotateMode.value = true
    closePanelWhenNarrow()
  }

  function setColor(color: string) {
    choice.value = chooseColor(choice.value, color)
    state.annotateMode.value = true
    closePanelWhenNarrow()
  }

  function setSize(size: number) {
    choice.value = { ...choice.value, size }
  }

  function openTools() {
    state.toolsOpen.value = true
    state.annotateMode.value = true
    if (host.narrow.value) state.contentsOpen.value = false
    if (choice.value.tool === 'eraser') cursor.value = null
  }

  /** The wide bar's toggle: leave annotate mode, close the panel, or open it. */
  function toggleTools() {
    if (state.toolsOpen.value) state.toolsOpen.value = false
    else if (state.annotateMode.value) leaveAnnotateMode()
    else openTools()
  }

  function stopDrawing() {
    sync.endErase()
    active = null
    raw = []
    lastErase = null
    live.value = []
    state.drawing.value = false
    if (frame !== undefined) cancelAnimationFrame(frame)
    frame = undefined
  }

  /** Done and the tools toggle: a written note is kept, then annotate mode ends. */
  function leaveAnnotateMode() {
    saveDraft()
    state.annotateMode.value = false
    state.toolsOpen.value = false
  }

  // However annotate mode ends (Done, the toggle, Escape), the same cleanup and flush follow;
  // a draft still open here was left by Escape, which discards it.
  watch(state.annotateMode, (on) => {
    if (on) return
    state.toolsOpen.value = false
    stopDrawing()
    cursor.value = null
    draft.value = null
    void sync.flush()
  })

  // Repeated undos and redos within the delay go out together (an undo and its redo cancel out).
  const flushSoon = useTimeoutFn(() => void sync.flush(), UNDO_FLUSH_MS, { immediate: false })
  // Not while a note is typed: its text field has the browser's own undo. Nor mid-stroke (below).
  const canUndo = computed(() => sync.canUndo.value && !draft.value)
  const canRedo = computed(() => sync.canRedo.value && !draft.value)

  function undo() {
    if (active || draft.value) return
    if (sync.undo()) flushSoon.start()
  }

  function redo() {
    if (active || draft.value) return
    if (sync.redo()) flushSoon.start()
  }

  async function clearPage() {
    state.toolsOpen.value = false
    await sync.clearPage(state.currentPage.value)
  }

  function eraseTo(point: Point) {
    measure()
    const from = lastErase ?? point
    const steps = lastErase ? eraseSteps(from, point, radius.value, aspect.value) : [point]
    for (const step of steps) sync.eraseAt(state.currentPage.value, step, radius.value, aspect.value)
    lastErase = point
  }

  function scheduleLiveRepaint() {
    if (frame !== undefined) return
    frame = requestAnimationFrame(() => {
      frame = undefined
      live.value = raw.slice()
    })
  }

  function rejected(event: PointerEvent): boolean {
    return active !== null && event.pointerId !== active.id
  }

  function pointerDown(event: PointerEvent) {
    if (!state.annotateMode.value || draft.value || rejected(event)) return
    const box = measure()
    const point = box && pagePosition(event, box)
    if (!point) return
    event.preventDefault()
    const stylusEraser = isStylusEraser(event)
    if (choice.value.tool === 'text' && !stylusEraser) {
      openDraft(point)
      return
    }
    const erasing = stylusEraser || choice.value.tool === 'eraser'
    active = { id: event.pointerId, type: event.pointerType, erasing }
    state.drawing.value = true
    ;(event.currentTarget as Element | null)?.setPointerCapture?.(event.pointerId)
    if (erasing) {
      cursor.value = point
      lastErase = null
      eraseTo(point)
    } else {
      raw = [point]
      live.value = [point]
    }
  }

  function pointerMove(event: PointerEvent) {
    if (!active) {
      if (choice.value.tool !== 'eraser' || !state.annotateMode.value) return
      const box = state.readerContainer.value?.getBoundingClientRect()
      cursor.value = box ? pagePosition(event, box) : null
      return
    }
    if (rejected(event)) return
    event.preventDefault()
    const box = state.readerContainer.value?.getBoundingClientRect()
    if (!box) return
    const events = event.getCoalescedEvents?.() ?? []
    for (const sample of events.length > 0 ? events : [event]) {
      const point = pagePosition(sample, box)
      if (!point) continue
      if (active.erasing) {
        cursor.value = point
        eraseTo(point)
      } else if (isBrush(choice.value.tool)) {
        const last = raw[raw.length - 1]
        const spacing = BRUSHES[choice.value.tool].minSpacing
        if (!last || Math.hypot(point[0] - last[0], point[1] - last[1]) >= spacing) raw.push(point)
      }
    }
    if (!active.erasing) scheduleLiveRepaint()
  }

  function pointerEnd(event: PointerEvent) {
    if (!active || rejected(event)) return
    const { erasing } = active
    const points = raw.length > 0 ? raw : live.value
    const tool = choice.value.tool
    stopDrawing()
    if (erasing) {
      void sync.flush()
      return
    }
    if (isBrush(tool))
      sync.addStroke(state.currentPage.value, points, {
        brush: tool,
        color: choice.value.color,
        size: choice.value.size,
      })
  }

  function pointerLeave() {
    if (!active) cursor.value = null
  }

  function openDraft(point: Point) {
    draft.value = {
      page: state.currentPage.value,
      pinX: point[0],
      pinY: point[1],
      ...editorPlacement(point[0], point[1], options.rightToLeft()),
      body: '',
      accent: noteAccent(choice.value.color),
    }
  }

  /** Save the draft's text to its own page (a blank one is just closed). */
  function saveDraft() {
    const current = draft.value
    draft.value = null
    if (!current || !current.body.trim()) return
    void sync.addNote(
      current.page,
      [current.pinX, current.pinY],
      current.body,
      choice.value.size,
      current.accent,
    )
  }

  function editDraft(body: string) {
    if (draft.value) draft.value = { ...draft.value, body }
  }

  function cancelDraft() {
    draft.value = null
  }

  return {
    choice,
    aspect,
    radius,
    live,
    liveBrush,
    cursor,
    draft,
    measure,
    setTool,
    setColor,
    setSize,
    openTools,
    toggleTools,
    leaveAnnotateMode,
    clearPage,
    canUndo,
    canRedo,
    undo,
    redo,
    pointerDown,
    pointerMove,
    pointerEnd,
    pointerLeave,
    editDraft,
    saveDraft,
    cancelDraft,
  }
}

export type Annotator = ReturnType<typeof useAnnotator>
