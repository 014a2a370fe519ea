// Boot: the static-site entry renders each route on the server at build time and
// hydrates it in the browser or the desktop window.
import { ViteSSG } from 'vite-ssg'
import App from './App.vue'
import { routes } from './router/routes'
import './assets/main.css'

export const createApp = ViteSSG(App, { routes })
