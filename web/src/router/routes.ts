import type { RouteRecordRaw } from 'vue-router'

export const routes: RouteRecordRaw[] = [
  { path: '/', name: 'home', component: () => import('@/views/HomeView.vue') },
  // The desktop window opens the entry file by name.
  { path: '/index.html', redirect: '/' },
]
