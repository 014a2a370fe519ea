// Page-to-host call bridge, injected at document start into the top frame of
// the application's own pages only. `invoke(cmd, args)` returns a promise that
// resolves with the command's JSON result or rejects with a plain string.
// The host fills in the key of this run; it stays inside this closure.
(() => {
  'use strict';
  const key = '@BRIDGE_KEY@';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.quillmere;
  if (!channel || window.__QUILLMERE_IPC__) return;
  const post = channel.postMessage.bind(channel);

  const asText = (error) => {
    if (typeof error === 'string') return error;
    if (error && typeof error.message === 'string') return error.message;
    return String(error);
  };

  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      let sent;
      try {
        sent = post({ cmd, args: args === undefined ? null : args, key });
      } catch (error) {
        // Arguments that cannot be copied to the host (functions, DOM nodes).
        reject(asText(error));
        return;
      }
      Promise.resolve(sent).then(
        (reply) => {
          if (reply && reply.ok === true) resolve(reply.value === undefined ? null : reply.value);
          else reject(reply && typeof reply.error === 'string' ? reply.error : 'invalid reply from the host');
        },
        (error) => reject(asText(error)),
      );
    });
  }

  Object.defineProperty(window, '__QUILLMERE_IPC__', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
