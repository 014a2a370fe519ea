// Writes robots.txt and sitemap.xml of the public pages into the client build,
// both naming the site origin the interface is built for.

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

/** A Vite plugin emitting both files in the client build (not in the server render build). */
export function siteFiles(origin, paths) {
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
    },
  }
}
