// The description sanitiser in a real browser: happy-dom parses HTML differently
// from Chromium, and a sanitiser is only as good as the parser it runs on. The
// module is bundled as it is shipped and loaded into a blank Chromium page.
import { expect, test, type Page } from '@playwright/test'
import { fileURLToPath } from 'node:url'
import { build, type Rollup } from 'vite'

const entry = fileURLToPath(new URL('../src/utils/safeHtml.ts', import.meta.url))

let bundle = ''

test.beforeAll(async () => {
  const output = (await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: false,
      lib: { entry, name: 'safeHtml', formats: ['iife'], fileName: 'safe-html' },
    },
  })) as Rollup.RollupOutput[]
  bundle = output[0].output[0].code
})

async function loadModule(page: Page): Promise<void> {
  await page.setContent('<!doctype html><html><body><main id="out"></main></body></html>')
  await page.addScriptTag({ content: bundle })
}

type Operation = 'formatDescription' | 'sanitiseOnly'

function run(page: Page, operation: Operation, inputs: string[]): Promise<string[]> {
  return page.evaluate(
    ([name, texts]) => {
      const module = (window as unknown as { safeHtml: Record<string, (text: string) => string> }).safeHtml
      return texts.map((text) => module[name](text))
    },
    [operation, inputs] as const,
  )
}

/**
 * What an output does once it is put on a page: scripts, event handlers,
 * script-running addresses and embedding elements that survived, if any.
 */
function dangersAfterRendering(page: Page, outputs: string[]): Promise<string[][]> {
  return page.evaluate((htmls) => {
    const host = document.getElementById('out')!
    return htmls.map((html) => {
      host.innerHTML = html
      const found: string[] = []
      for (const element of host.querySelectorAll('*')) {
        const tag = element.localName
        if (
          [
            'script',
            'iframe',
            'object',
            'embed',
            'svg',
            'math',
            'style',
            'form',
            'input',
            'button',
            'img',
            'video',
            'audio',
            'base',
            'meta',
            'link',
            'frame',
            'frameset',
            'template',
          ].includes(tag)
        ) {
          found.push(`<${tag}>`)
        }
        for (const attribute of element.attributes) {
          const name = attribute.name.toLowerCase()
          const value = attribute.value.replace(/[\u0000-\u0020]/g, '').toLowerCase()
          if (name.startsWith('on')) found.push(`${tag}[${name}]`)
          if (name === 'style' || name === 'srcdoc' || name.startsWith('data-') || name === 'formaction')
            found.push(`${tag}[${name}]`)
          if (/^(javascript|vbscript|data):/.test(value)) found.push(`${tag}[${name}=${value.slice(0, 24)}]`)
        }
      }
      return found
    })
  }, outputs)
}

test.describe('safe HTML in Chromium', () => {
  test.beforeEach(async ({ page }) => loadModule(page))

  test('formats plain text, keeps the allowed markup and opens new windows without an opener', async ({
    page,
  }) => {
    const cases: Array<[string, string]> = [
      [
        'First line\nSecond: 3 < 5 & 7 > 6 "quoted"',
        'First line<br>\nSecond: 3 &lt; 5 &amp; 7 &gt; 6 &quot;quoted&quot;',
      ],
      ['a\r\nb\rc', 'a<br>\nb<br>\nc'],
      ['  \n ', ''],
      ['<p>Intro</p><script>alert(1)</script>', '<p>Intro</p>'],
      [
        '<p>A <strong>bold</strong> and <b>strong</b> word</p>',
        '<p>A <strong>bold</strong> and <b>strong</b> word</p>',
      ],
      [
        '<a href="https://example.org/book" target="_blank">shop</a>',
        '<a href="https://example.org/book" target="_blank" rel="noopener noreferrer">shop</a>',
      ],
      [
        '<a href="/books/2" rel="opener" target="_BLANK">x</a>',
        '<a href="/books/2" rel="noopener noreferrer" target="_BLANK">x</a>',
      ],
      ['<a href="/books/2" title="More">x</a>', '<a href="/books/2" title="More">x</a>'],
      ['<p style="color:red" data-x="1" class="c" id="i">t</p>', '<p>t</p>'],
      [
        '<h2>H</h2><ul><li>one</li></ul><blockquote>q</blockquote><hr>',
        '<h2>H</h2><ul><li>one</li></ul><blockquote>q</blockquote><hr>',
      ],
      ['<span>inline</span> <table><tr><td>cell</td></tr></table>', 'inline cell'],
    ]
    expect(
      await run(
        page,
        'formatDescription',
        cases.map(([input]) => input),
      ),
    ).toEqual(cases.map(([, output]) => output))
  })

  test('sanitise-only keeps plain text as typed and cleans markup', async ({ page }) => {
    const outputs = await run(page, 'sanitiseOnly', [
      '  Line one\nLine <two  ',
      '<p onclick="x()">Hi</p><iframe src="x"></iframe>',
      '',
    ])
    expect(outputs).toEqual(['Line one\nLine <two', '<p>Hi</p>', ''])
  })

  // Attack classes a sanitiser must withstand: scripts and handlers in every
  // spelling, script addresses behind entities, whitespace and case, SVG and
  // MathML namespace confusion, parser differentials (mutation XSS through
  // noscript, style, template, comments and CDATA), form hijacking and
  // clobbering, and markup the browser re-parses (srcdoc, data addresses).
  const VECTORS = [
    '<script>alert(1)</script>',
    '<SCRIPT SRC=//evil.example/x.js></SCRIPT>',
    '<scr<script>ipt>alert(1)</script>',
    '<img src=x onerror=alert(1)>',
    '<IMG SRC="javascript:alert(1)">',
    '<img """><script>alert(1)</script>">',
    '<body onload=alert(1)>',
    '<div onmouseover="alert(1)">hover</div>',
    '<p onclick=alert(1) ONCLICK=alert(2)>x</p>',
    '<a href="javascript:alert(1)">x</a>',
    '<a href="JaVaScRiPt:alert(1)">x</a>',
    '<a href=" &#14;  javascript:alert(1)">x</a>',
    '<a href="jav&#x09;ascript:alert(1)">x</a>',
    '<a href="&#106;&#97;&#118;&#97;&#115;&#99;&#114;&#105;&#112;&#116;&#58;alert(1)">x</a>',
    '<a href="java\u0000script:alert(1)">x</a>',
    '<a href="vbscript:msgbox(1)">x</a>',
    '<a href="data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==">x</a>',
    '<a href="javascript&colon;alert(1)">x</a>',
    '<a onfocus=alert(1) autofocus href=#>x</a>',
    '<svg onload=alert(1)>',
    '<svg><script>alert(1)</script></svg>',
    '<svg><a xlink:href="javascript:alert(1)"><text x="20" y="20">x</text></a></svg>',
    '<svg><animate onbegin=alert(1) attributeName=x dur=1s>',
    '<svg><set attributeName="href" to="javascript:alert(1)"/></svg>',
    '<svg></p><style><a id="</style><img src=1 onerror=alert(1)>">',
    '<math><mtext><table><mglyph><style><img src=x onerror=alert(1)></style></mglyph></table></mtext></math>',
    '<math><mi xlink:href="javascript:alert(1)">x</mi></math>',
    '<form><math><mtext></form><form><mglyph><svg><mtext><style><path id="</style><img onerror=alert(1) src>">',
    '<noscript><p title="</noscript><img src=x onerror=alert(1)>">',
    '<style><img src=x onerror=alert(1)></style>',
    '<template><script>alert(1)</script></template>',
    '<!--<img src=x onerror=alert(1)>-->',
    '<![CDATA[<img src=x onerror=alert(1)>]]>',
    '<iframe src="javascript:alert(1)"></iframe>',
    '<iframe srcdoc="<script>alert(1)</script>"></iframe>',
    '<object data="javascript:alert(1)"></object>',
    '<embed src="data:text/html,<script>alert(1)</script>">',
    '<form action="javascript:alert(1)"><input type=submit></form>',
    '<button formaction="javascript:alert(1)">x</button>',
    '<input onfocus=alert(1) autofocus>',
    '<video><source onerror="alert(1)"></video>',
    '<audio src=x onerror=alert(1)>',
    '<details open ontoggle=alert(1)>',
    '<marquee onstart=alert(1)>x</marquee>',
    '<base href="javascript:alert(1)//">',
    '<meta http-equiv="refresh" content="0;url=javascript:alert(1)">',
    '<link rel=import href="data:text/html,<script>alert(1)</script>">',
    '<div style="background:url(javascript:alert(1))">x</div>',
    '<p style="x:expression(alert(1))">x</p>',
    '<a href="#" data-bind="alert(1)" data-x=1>x</a>',
    '<img src=x:alert(alt) onerror=eval(src) alt=0>',
    '<a id="x"><a id="x" name="y" href="javascript:alert(1)">',
    '<frameset onload=alert(1)>',
    '<table background="javascript:alert(1)"><tr><td>x</td></tr></table>',
    '<div><p>nested <b onclick=alert(1)>bold</b></p></div>',
    '<a href="https://example.org" target="_blank" onclick="alert(1)">x</a>',
    '<<script>script>alert(1)<</script>/script>',
    '<x onclick=alert(1)>custom</x>',
    '<h2 onmouseenter=alert(1)>H</h2>',
  ]

  for (const operation of ['formatDescription', 'sanitiseOnly'] as const) {
    test(`${operation} leaves no script, handler or script address in ${VECTORS.length} attack vectors`, async ({
      page,
    }) => {
      const outputs = await run(page, operation, VECTORS)
      const dangers = await dangersAfterRendering(page, outputs)
      const unsafe = VECTORS.map((vector, i) => ({ vector, output: outputs[i], dangers: dangers[i] })).filter(
        (entry) => entry.dangers.length > 0,
      )
      expect(unsafe).toEqual([])
    })
  }
})
