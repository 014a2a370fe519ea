#!/bin/sh
# Starts the host with no display at all and checks the fatal error:
# status 101 and "error while running Quillmere: <description>" on standard error.
host=$1
errors=$(env -u DISPLAY -u WAYLAND_DISPLAY "$host" 2>&1 >/dev/null)
status=$?
if [ "$status" -ne 101 ]; then
  echo "expected exit status 101, got $status" >&2
  exit 1
fi
case $errors in
  "error while running Quillmere: "?*) ;;
  *) echo "unexpected standard error: $errors" >&2; exit 1 ;;
esac
echo "ok: $errors"
