#!/usr/bin/env bash
# Writes a PNG of the main window as the program shows it (default docs/main-window.png), on a
# virtual display: the program is started, the picture taken once its log says the window is shown.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$(realpath -m "${1:-$top/docs/main-window.png}")
mkdir -p "$(dirname "$out")"
"$top/scripts/build" >/dev/null
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cat >"$home/shoot.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" VOZIVO_AUTOCLOSE_MS=60000 "$top/build/bin/vozivo" &
program=\$!
log="$home/data/Vozivo ZAR Odizu/Vozivo ZAR Odizu.log"
for _ in \$(seq 600); do
  if [ -f "\$log" ] && iconv -f UTF-16LE -t UTF-8 "\$log" 2>/dev/null | grep -q "dialog successfully shown"; then break; fi
  sleep 0.1
done
sleep 1  # the first paint after the window is shown
import -window root -crop 787x476+0+0 +repage "$out" || true
kill \$program
wait \$program || true
INNER
chmod +x "$home/shoot.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" "$home/shoot.sh"
ls -l "$out"
