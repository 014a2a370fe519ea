// Link-opening plugin page script: once the document is ready, a click on a
// link with target="_blank" to an http(s), mailto: or tel: address goes to the
// system browser through the plugin's `open` command instead of a new window.
// A click the page has already handled (its default prevented) is left alone,
// so a link the page opens itself is not opened a second time.
(() => {
  'use strict';
  const bridge = window.__QUILLMERE_IPC__;
  if (!bridge) return;
  const schemes = ['http://', 'https://', 'mailto:', 'tel:'];

  function onClick(event) {
    if (event.defaultPrevented) return;
    let element = event.target;
    while (element && !(element instanceof HTMLAnchorElement)) element = element.parentElement;
    if (!element) return;
    const href = element.getAttribute('href') ? element.href : '';
    if (!href || element.target !== '_blank') return;
    if (!schemes.some((scheme) => href.startsWith(scheme))) return;
    event.preventDefault();
    bridge.invoke('plugin:shell|open', { path: href }).catch((error) => {
      console.error('opening the link failed:', error);
    });
  }

  function listen() {
    document.body.addEventListener('click', onClick);
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', listen, { once: true });
  else listen();
})();
