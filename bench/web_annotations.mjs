// Annotation costs in the reader, measured on the real modules (bundled on the
// fly with the interface's esbuild):
//  1. one eraser step on a page holding 200 strokes of 500 points each;
//  2. undo of one such eraser step: the cut pieces out, the strokes as they were
//     back in their place (what the screen does before anything goes to the service);
//  3. the live stroke's path per animation frame while drawing, grown in place
//     against rebuilt from all its points (the baseline, measured in the same run).
// Usage: node bench/web_annotations.mjs [runs]
import { createRequire } from 'node:module'
import { fileURLToPath } from 'node:url'

const web = fileURLToPath(new URL('../web/', import.meta.url))
const esbuild = createRequire(`${web}package.json`)('esbuild')
const runs = Number(process.argv[2] ?? 300)

const bundle = await esbuild.build({
  stdin: {
    contents: `
      export * from './src/domain/reader/annotationRecords'
      export * from './src/domain/reader/annotationHistory'
      export * from './src/domain/reader/eraser'
      export * from './src/domain/reader/strokePaths'`,
    resolveDir: web,
    loader: 'ts',
  },
  bundle: true,
  format: 'esm',
  platform: 'node',
  write: false,
})
const m = await import(`data:text/javascript;base64,${Buffer.from(bundle.outputFiles[0].text).toString('base64')}`)

function median(samples) {
  const sorted = [...samples].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]
}

function measure(runOnce, count = runs) {
  for (let i = 0; i < Math.min(50, count); i++) runOnce()
  const samples = []
  for (let i = 0; i < count; i++) {
    const start = performance.now()
    runOnce()
    samples.push(performance.now() - start)
  }
  return median(samples)
}

// A seeded generator, so every run draws the same page.
let seed = 12345
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648)

function wanderingStroke(points) {
  let x = 5 + random() * 90
  let y = 5 + random() * 90
  let heading = random() * Math.PI * 2
  const line = []
  for (let i = 0; i < points; i++) {
    heading += (random() - 0.5) * 0.4
    x = Math.min(100, Math.max(0, x + Math.cos(heading) * 0.15))
    y = Math.min(100, Math.max(0, y + Math.sin(heading) * 0.15))
    line.push([x, y])
  }
  return line
}

const brushes = ['highlighter', 'pen', 'fine']
const records = Array.from({ length: 200 }, (_, i) => {
  const stroke = m.makeStroke(brushes[i % 3], 2.5, 1, [wanderingStroke(500)])
  return { id: i + 1, book_id: 1, page_number: 1, text: m.strokePayload(stroke), color: '#1D4ED8', ...m.strokeBox(stroke.bounds), created_at: '' }
})

// The cache as it stands while erasing: every record parsed once. Dropping is
// skipped so that every step meets the same page (the screen replaces what it cut).
const cache = new m.AnnotationCache()
for (const record of records) cache.read(record)
cache.drop = () => {}
cache.store = () => {}
let local = 0
const context = { page: 1, radius: m.eraserRadius(2.5), aspect: 0.707, cache, nextUnsavedId: () => `unsaved-${++local}` }

const centres = Array.from({ length: 64 }, () => [10 + random() * 80, 10 + random() * 80])
let step = 0
let hits = 0
const eraseMedian = measure(() => {
  const result = m.eraseAt(records, centres[step++ % centres.length], context)
  hits += result.deleted.length
})
console.log(`erase step, 200 strokes x 500 points: median ${eraseMedian.toFixed(3)} ms (goal < 2 ms); ${(hits / (runs + 50)).toFixed(1)} strokes cut per step`)

// Undo: one drag's step taken back on the page it left (each centre cuts some strokes).
const undoSteps = centres.map((centre) => {
  const result = m.eraseAt(records, centre, context)
  const trail = m.createEraseTrail()
  for (const erased of result.changes) trail.change(erased.before, erased.beforeParsed, erased.after, erased.afterParsed)
  const history = m.createAnnotationHistory()
  history.record(trail.step())
  return { after: result.records, history }
})
const steps = undoSteps.filter((entry) => entry.history.canUndo)
let undone = 0
let made = 0
const undoMedian = measure(() => {
  const { after, history } = steps[undone++ % steps.length]
  const change = history.undo()
  const { gone } = m.replaceMarks(after, change, (mark) => ({ ...mark.content, id: `unsaved-${++made}`, book_id: 1, created_at: '' }))
  history.redo()
  // Every cut piece must be found and taken out, or the figure measures a step that did nothing.
  if (gone.length !== change.removed.length) throw new Error('undo missed pieces of the step')
})
console.log(`undo of an erase step, 200 strokes x 500 points: median ${undoMedian.toFixed(3)} ms (goal < 2 ms)`)

// Drawing: a pen at 240 Hz gives about 4 points per 60 Hz frame; measured at 500 points.
const drawn = wanderingStroke(500)
const grown = new m.LivePath()
const grownSamples = []
for (let i = 0; i < runs; i++) {
  grown.reset()
  grown.extend(drawn.slice(0, 496))
  const start = performance.now()
  grown.extend(drawn)
  grownSamples.push(performance.now() - start)
}
const rebuilt = measure(() => m.segmentPath(drawn))
const grownMedian = median(grownSamples)
console.log(
  `live stroke path per frame at 500 points: grown ${(grownMedian * 1000).toFixed(1)} µs, rebuilt ${(rebuilt * 1000).toFixed(1)} µs (ratio ${(grownMedian / rebuilt).toFixed(2)})`,
)
