// End-to-end tests: Debian's Chromium against the real service serving the
// interface built for the test origin (see e2e/global-setup.ts).
import { defineConfig } from '@playwright/test'
import { E2E_ORIGIN } from './e2e/origin'

const resultsDir = process.env.QUILLMERE_TEST_RESULTS || '../build/test-results'

export default defineConfig({
  testDir: './e2e',
  workers: 1,
  retries: 0,
  timeout: 30_000,
  globalSetup: './e2e/global-setup.ts',
  outputDir: `${resultsDir}/e2e-artifacts`,
  reporter: [['list'], ['junit', { outputFile: `${resultsDir}/e2e.xml` }]],
  use: {
    baseURL: E2E_ORIGIN,
    trace: 'retain-on-failure',
    screenshot: 'only-on-failure',
    launchOptions: {
      executablePath: process.env.CHROMIUM_PATH || '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
      ],
    },
  },
})
