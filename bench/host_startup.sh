#!/usr/bin/env bash
# Start-up time and memory of the desktop host against Chromium's --app window
# showing the same built interface from a local server, in the same run, under
# one X server. Usage: bench/host_startup.sh [build-dir] [runs]
# Start-up runs from just before the process starts to the interface's first
# screen painted (the application mounted with its first screen, and the frame
# after the one that painted it). Prints the medians and the ratios
# host / Chromium (goals: start-up <= 0.80, memory <= 0.65), with the host as
# built (hardware acceleration off) and with GPU compositing on, and for the
# host also the page's first contentful paint and its load event.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${1:-build}")
runs=${2:-5}
if [[ -z ${QUILLMERE_BENCH_IN_X:-} ]]; then
  QUILLMERE_BENCH_IN_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build_dir" "$runs"
fi

probe=$build_dir/bench/host_startup_probe
dist=$(sed -n 's/^WEB_DIST_DIR:PATH=//p' "$build_dir/CMakeCache.txt")
work=$(mktemp -d /tmp/quillmere-startup-XXXXXX)
server_pid=""
cleanup() {
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The same interface for Chromium, with a beacon that reports the first screen
# painted to the server, found the way the host probe finds it.
cp -r "$dist" "$work/site"
beacon='<script>(() => { const root = () => document.getElementById("app"); const wait = () => root()?.hasAttribute("data-v-app") \&\& root().firstElementChild ? requestAnimationFrame(() => requestAnimationFrame(() => fetch("/__loaded", { cache: "no-store" }))) : requestAnimationFrame(wait); wait() })()</script>'
sed -i "s#</head>#$beacon</head>#" "$work/site/index.html"
cat >"$work/server.py" <<'PY'
import http.server, os, sys, time
site, beacon, port_file = sys.argv[1], sys.argv[2], sys.argv[3]
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=site, **kwargs)
    def do_GET(self):
        if self.path.startswith("/__loaded"):
            with open(beacon, "a") as out:
                out.write(f"{time.time_ns()}\n")
            self.send_response(204)
            self.end_headers()
            return
        super().do_GET()
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(port_file, "w") as out:
    out.write(str(server.server_address[1]))
server.serve_forever()
PY
python3 "$work/server.py" "$work/site" "$work/beacon" "$work/port" &
server_pid=$!
for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.05; done
port=$(cat "$work/port")

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_host() {  # $1: "accelerated" or empty; prints "ms kib first-paint-ms loaded-ms"
  rm -rf "$work/host-data" && mkdir -p "$work/host-data"
  local start out
  start=$(date +%s%N)
  out=$(XDG_DATA_HOME="$work/host-data" XDG_CACHE_HOME="$work/host-data" "$probe" window "$start" $1 2>/dev/null)
  value() { sed -n "s/^$1=//p" <<<"$out" | head -n1; }
  echo "$(value startup_ms) $(value pss_kib) $(value first_paint_ms) $(value loaded_ms)"
}

run_chromium() {  # prints "ms kib"
  rm -rf "$work/chromium-profile" "$work/beacon"
  local start pid loaded kib
  start=$(date +%s%N)
  chromium --app="http://127.0.0.1:$port/" --user-data-dir="$work/chromium-profile" --no-sandbox --disable-gpu \
    --disable-background-networking --disable-component-update --disable-sync --no-first-run \
    --window-size=420,800 >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 600); do [[ -s $work/beacon ]] && break; sleep 0.01; done
  loaded=$(head -n1 "$work/beacon")
  sleep 3
  kib=$("$probe" pss "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$(awk -v a="$loaded" -v b="$start" 'BEGIN { print (a - b) / 1e6 }') $kib"
}

declare -A ms kib paint loaded
for variant in host host-accel chromium; do ms[$variant]=""; kib[$variant]=""; paint[$variant]=""; loaded[$variant]=""; done
for _ in $(seq "$runs"); do
  for variant in host host-accel; do
    read -r a b c d < <(run_host "$([[ $variant == host-accel ]] && echo accelerated)")
    ms[$variant]+="$a"$'\n' && kib[$variant]+="$b"$'\n' && paint[$variant]+="${c:-nan}"$'\n' && loaded[$variant]+="$d"$'\n'
  done
  read -r a b < <(run_chromium) && ms[chromium]+="$a"$'\n' && kib[chromium]+="$b"$'\n'
done

chromium_ms=$(printf '%s' "${ms[chromium]}" | median)
chromium_kib=$(printf '%s' "${kib[chromium]}" | median)
echo "runs: $runs each, medians (start-up to the first screen painted; PSS of the process tree 3 s later)"
printf '%-16s %10s %10s %14s %12s %14s %10s\n' variant startup_ms pss_mib startup_ratio memory_ratio first_paint_ms loaded_ms
for variant in host host-accel chromium; do
  m=$(printf '%s' "${ms[$variant]}" | median)
  k=$(printf '%s' "${kib[$variant]}" | median)
  p=$([[ -n ${paint[$variant]} ]] && printf '%s' "${paint[$variant]}" | median || echo nan)
  l=$([[ -n ${loaded[$variant]} ]] && printf '%s' "${loaded[$variant]}" | median || echo nan)
  awk -v n="$variant" -v m="$m" -v k="$k" -v cm="$chromium_ms" -v ck="$chromium_kib" -v p="$p" -v l="$l" \
    'BEGIN { printf "%-16s %10.0f %10.1f %14.2f %12.2f %14s %10s\n", n, m, k / 1024, m / cm, k / ck, p == "nan" ? "-" : sprintf("%.0f", p), l == "nan" ? "-" : sprintf("%.0f", l) }'
done
