// Writes robots.txt and sitemap.xml of the public pages into the client build,
// both naming the site origin the interface is built for, and the release
// manifests of releases/ with the product version.
import { readFileSync } from 'node:fs'

const RELEASE_MANIFESTS = ['desktop-release.json', 'android-release.json']
const releasesDir = new URL('../../releases/', import.meta.url)

const XML_ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' }

function xmlText(text) {
  return text.replace(/[&<>"']/g, (character) => XML_ENTITIES[character])
}

/** The robots file: everything may be crawled; the site map is named absolutely. */
export function robotsTxt(origin) {
  return `User-agent: *\nAllow: /\n\nSitemap: ${origin}/sitemap.xml\n`
}

/** The site map listing each public path under the origin. */
export function sitemapXml(origin, paths) {
  const entries = paths.map((path) => `  <url><loc>${xmlText(origin + path)}</loc></url>\n`).join('')
  return (
    '<?xml version="1.0" encoding="UTF-8"?>\n' +
    '<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">\n' +
    entries +
    '</urlset>\n'
  )
}

/** A manifest of releases/ as served: its members with the version after `platform`. */
export function releaseManifest(text, version) {
  const { platform, ...rest } = JSON.parse(text)
  return JSON.stringify({ platform, version, ...rest }, null, 2) + '\n'
}

/** A Vite plugin emitting the site files in the client build (not in the server render build). */
export function siteFiles(origin, paths, version) {
  let serverBuild = false
  return {
    name: 'quillmere-site-files',
    apply: 'build',
    configResolved(config) {
      serverBuild = Boolean(config.build.ssr)
    },
    generateBundle() {
      if (serverBuild) return
      this.emitFile({ type: 'asset', fileName: 'robots.txt', source: robotsTxt(origin) })
      this.emitFile({ type: 'asset', fileName: 'sitemap.xml', source: sitemapXml(origin, paths) })
      for (const fileName of RELEASE_MANIFESTS) {
        const text = readFileSync(new URL(fileName, releasesDir), 'utf8')
        this.emitFile({ type: 'asset', fileName, source: releaseManifest(text, version) })
      }
    },
  }
}
