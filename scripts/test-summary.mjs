#!/usr/bin/env node
// Sums the JUnit reports of every test layer into one closing line
// "N passed, N failed". A layer whose report is missing or lists no test
// counts as one failure, so that no layer can pass by running nothing.
// Usage: node scripts/test-summary.mjs REPORT.xml:LABEL ...
import { existsSync, readFileSync } from 'node:fs'

const testcasePattern = /<testcase\b([^>]*?)(?:\/>|>([\s\S]*?)<\/testcase>)/g

function countReport(xml) {
  const counts = { passed: 0, failed: 0, skipped: 0 }
  for (const [, attributes, body = ''] of xml.matchAll(testcasePattern)) {
    const status = /\bstatus="([^"]*)"/.exec(attributes)?.[1]
    if (/<(failure|error)\b/.test(body) || status === 'fail' || status === 'notrun') counts.failed++
    else if (/<skipped\b/.test(body) || status === 'disabled') counts.skipped++
    else counts.passed++
  }
  return counts
}

const total = { passed: 0, failed: 0, skipped: 0 }
for (const argument of process.argv.slice(2)) {
  const separator = argument.lastIndexOf(':')
  const [file, label] = [argument.slice(0, separator), argument.slice(separator + 1)]
  let counts
  if (!existsSync(file)) {
    console.log(`${label}: no report at ${file} (the layer did not run); counted as 1 failed`)
    counts = { passed: 0, failed: 1, skipped: 0 }
  } else {
    counts = countReport(readFileSync(file, 'utf8'))
    if (counts.passed + counts.failed === 0) {
      console.log(`${label}: the report lists no test; counted as 1 failed`)
      counts.failed = 1
    }
  }
  const skipped = counts.skipped ? `, ${counts.skipped} skipped` : ''
  console.log(`${label}: ${counts.passed} passed, ${counts.failed} failed${skipped}`)
  for (const key of Object.keys(total)) total[key] += counts[key]
}

console.log(`${total.passed} passed, ${total.failed} failed${total.skipped ? `, ${total.skipped} skipped` : ''}`)
process.exit(total.failed > 0 || process.argv.length < 3 ? 1 : 0)
