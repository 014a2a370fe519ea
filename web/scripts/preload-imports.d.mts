export function staticImports(chunk: string, readChunk: (file: string) => string): Set<string>
export function withImportPreloads(html: string, assetsDir: string): string
