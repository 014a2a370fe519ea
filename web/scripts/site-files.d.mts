import type { Plugin } from 'vite'

export function robotsTxt(origin: string): string
export function sitemapXml(origin: string, paths: readonly string[]): string
export function releaseManifest(text: string, version: string): string
export function siteFiles(origin: string, paths: readonly string[], version: string): Plugin
