// Boot. The static-site entry builds the application, the head manager and the
// router (browser history) and runs the install steps below, in this order;
// the client-only steps skip themselves while pages are prerendered.
import { ViteSSG } from 'vite-ssg'
import App from './App.vue'
import { routes } from './router/routes'
import * as analytics from './modules/analytics'
import * as components from './modules/components'
import * as environment from './modules/environment'
import * as guards from './modules/guards'
import * as i18n from './modules/i18n'
import * as ripple from './modules/ripple'
import * as storeAhead from './modules/storeAhead'
import * as stores from './modules/stores'
import * as version from './modules/version'
import './assets/main.css'

// storeAhead needs the session (stores) to sign its requests.
const bootSteps = [components, stores, storeAhead, i18n, guards, ripple, analytics, environment, version]

export const createApp = ViteSSG(App, { routes }, async (context) => {
  for (const step of bootSteps) await step.install(context)
})
