#!/usr/bin/env bash
# make package-check: installs the package that `make package` built on this
# machine, checks what it put in place, starts its programs, and removes it
# again, checking that the programs are gone and a user's working folder is
# left as it was.  Installs into /usr, so it runs as root (or through sudo).
#   package-check.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
app_id=io.github.drumtide.Drumtide
title='^Drumtide Pro v'
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

shopt -s nullglob
debs=("$build"/drumtide_*.deb)
shopt -u nullglob
if [ ${#debs[@]} -ne 1 ]; then
  echo "package-check: expected one drumtide_*.deb in $build (run make package)" >&2
  exit 1
fi
deb=${debs[0]}
if dpkg-query -W -f='${Status}' drumtide 2>/dev/null | grep -q 'install ok installed'; then
  echo "package-check: drumtide is already installed here; remove it first (apt-get remove drumtide)" >&2
  exit 1
fi

work=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then
    echo "package-check: removing the package after a failure"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q drumtide >"$work/cleanup.log" 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok    $1"; }
fail() { failed=$((failed + 1)); echo "FAIL  $1"; }
# check TEXT COMMAND...: runs COMMAND; its output is shown only when it fails.
check() {
  local text=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    pass "$text"
  else
    fail "$text"
    sed 's/^/      /' "$work/out"
  fi
}
# same TEXT EXPECTED ACTUAL
same() {
  if [ "$2" = "$3" ]; then
    pass "$1"
  else
    fail "$1: expected '$2', got '$3'"
  fi
}

echo "== The package: $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Installed-Size Depends Recommends | sed 's/^/   /'
echo "   File size: $(du -k "$deb" | cut -f1) KiB"
controls=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
same "only control data, no maintainer scripts" "control md5sums " "$controls"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libqt6multimedia6 libsdl2-2.0-0 libc6; do
  check "computed dependencies name $library" grep -q "$library" <<<"$depends"
done
outside=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v -e '^/$' -e '^/usr/' || true)
same "every file is under /usr" "" "$outside"
# The AppStream file together with the desktop entry and icon it names.
dpkg-deb --extract "$deb" "$work/tree"
check "appstreamcli validate-tree --no-net (the package's files)" appstreamcli validate-tree --no-net "$work/tree"

echo "== Installing"
if $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/install.log" 2>&1; then
  installed=yes
  pass "apt-get install $(basename "$deb")"
else
  fail "apt-get install $(basename "$deb")"
  tail -20 "$work/install.log" | sed 's/^/      /'
  echo "package-check: $passed passed, $failed failed"
  exit 1
fi

echo "== Installed files"
dpkg -L drumtide >"$work/files"
expected=(
  /usr/bin/drumtide
  /usr/bin/drumtide-render
  /usr/bin/drumtide-launch
  /usr/share/drumtide/assets/power.dxg
  /usr/share/drumtide/assets/Blank.wav
  /usr/share/drumtide/assets/Panning.dat
  /usr/share/applications/$app_id.desktop
  /usr/share/metainfo/$app_id.metainfo.xml
  /usr/share/mime/packages/$app_id.xml
  /usr/share/icons/hicolor/128x128/apps/drumtide.png
  /usr/share/icons/hicolor/48x48/apps/drumtide.png
  /usr/share/man/man1/drumtide.1.gz
  /usr/share/man/man1/drumtide-launch.1.gz
  /usr/share/man/man1/drumtide-render.1.gz
  /usr/share/doc/drumtide/README.md
)
for kind in song pattern kit; do
  for size in 128x128 48x48; do
    expected+=("/usr/share/icons/hicolor/$size/mimetypes/application-x-drumtide-$kind.png")
  done
done
missing=()
for file in "${expected[@]}"; do
  if ! grep -qxF "$file" "$work/files" || [ ! -f "$file" ]; then
    missing+=("$file")
  fi
done
same "dpkg -L lists all ${#expected[@]} expected files, each in place" "" "${missing[*]}"
check "the programs are executable" test -x /usr/bin/drumtide -a -x /usr/bin/drumtide-render -a -x /usr/bin/drumtide-launch

echo "== Validators"
check "appstreamcli validate --no-net (installed metainfo)" \
  appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"
check "desktop-file-validate (installed desktop entry)" \
  desktop-file-validate "/usr/share/applications/$app_id.desktop"
for page in drumtide drumtide-render; do
  check "man -w $page finds the installed page" test "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz"
done
# drumtide-launch's page is a link to drumtide's, which names both.
check "man drumtide-launch shows the drumtide page" \
  bash -c 'MANWIDTH=80 man -P cat drumtide-launch 2>/dev/null | grep -q "drumtide, drumtide-launch - drum-pattern sequencer"'
for page in drumtide drumtide-render; do
  file=/usr/share/man/man1/$page.1.gz
  check "mandoc -T lint -W warning $page.1" mandoc -T lint -W warning "$file"
  # man-db formats through groff; --warnings makes it report what it cannot lay out.
  check "man --warnings -l $page.1 formats without warnings" \
    bash -c "test -z \"\$(MANWIDTH=80 man --warnings -l '$file' 2>&1 >/dev/null)\""
done

echo "== The programs"
check "drumtide-render --help" bash -c '/usr/bin/drumtide-render --help | grep -q "^usage: drumtide-render"'
home=$work/home
mkdir -p "$home"
exec_line=$(sed -n 's/^Exec=//p' "/usr/share/applications/$app_id.desktop" | sed 's/ *%F$//')
same "the desktop entry starts the installed launcher" "/usr/bin/drumtide-launch" "$exec_line"
# The desktop entry's command in a new home, with no sound card and no
# window manager; the main window must be mapped within a minute.
cat >"$work/start.sh" <<'EOF'
#!/usr/bin/env bash
"$1" >"$2" 2>&1 &
app=$!
for _ in $(seq 120); do
  if ! kill -0 "$app" 2>/dev/null; then
    echo "the program ended before its window was shown"
    exit 1
  fi
  if xdotool search --onlyvisible --name "$3" >/dev/null 2>&1; then
    kill -TERM "$app"
    wait "$app" || true
    exit 0
  fi
  sleep 0.5
done
echo "no window named $3 was shown within a minute"
kill -TERM "$app"
exit 1
EOF
chmod +x "$work/start.sh"
failed_before=$failed
check "the desktop entry's command maps the main window under Xvfb (no sound card)" \
  env -u DRUMTIDE_HOME HOME="$home" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$home/.config" \
  xvfb-run -a -s "-screen 0 1024x768x24" "$work/start.sh" "$exec_line" "$work/program.log" "$title"
if [ "$failed" -gt "$failed_before" ] && [ -s "$work/program.log" ]; then
  echo "      the program said:"
  tail -20 "$work/program.log" | sed 's/^/      /'
fi
for f in power.dxg Blank.wav Panning.dat; do
  check "the launcher prepared ~/Drumtide/$f" cmp "/usr/share/drumtide/assets/$f" "$home/Drumtide/$f"
done
check "the launcher prepared ~/Drumtide/temp/" test -d "$home/Drumtide/temp"

echo "== The desktop's file types"
samples=$work/samples
mkdir -p "$samples"
printf 'Groove\r\n' >"$samples/Party.sng"
printf 'Groove\r\n' >"$samples/Groove.pat"
cp /usr/share/drumtide/assets/power.dxg "$samples/Other.dxg"
for pair in Party.sng:song Groove.pat:pattern Other.dxg:kit; do
  file=${pair%%:*}
  type=application/x-drumtide-${pair##*:}
  # GNOME's way (gio), which reads the content where two types share a
  # glob, as GIMP's patterns and ours share *.pat.
  same "xdg-mime query filetype $file (GNOME)" "$type" \
    "$(cd "$samples" && HOME="$home" XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$file" 2>/dev/null || true)"
  # The generic way (mimetype) goes by name alone, which is the other
  # program's for *.pat.
  if [ "$file" != Groove.pat ]; then
    same "xdg-mime query filetype $file (no desktop)" "$type" \
      "$(cd "$samples" && HOME="$home" xdg-mime query filetype "$file" 2>/dev/null || true)"
  fi
  same "xdg-mime query default $type" "$app_id.desktop" \
    "$(HOME="$home" xdg-mime query default "$type" 2>/dev/null || true)"
done

echo "== Removing"
# A pattern of the user's own, beside the prepared files.
printf 'Mine\r\n' >"$home/Drumtide/Mine.pat"
before=$(cd "$home" && find . -print0 | sort -z | xargs -0 ls -ld --time-style=full-iso | md5sum)
before_sums=$(cd "$home" && find . -type f -print0 | sort -z | xargs -0 md5sum)
if $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q drumtide >"$work/remove.log" 2>&1; then
  installed=no
  pass "apt-get remove drumtide"
else
  fail "apt-get remove drumtide"
  tail -20 "$work/remove.log" | sed 's/^/      /'
fi
same "dpkg no longer knows the package" "" \
  "$(dpkg-query -W -f='${Status}' drumtide 2>/dev/null | grep -v '^unknown ok not-installed$' || true)"
left=()
for file in "${expected[@]}"; do
  [ -e "$file" ] && left+=("$file")
done
same "every installed file is gone" "" "${left[*]}"
check "no drumtide program is left on the PATH" bash -c '! command -v drumtide && ! command -v drumtide-render && ! command -v drumtide-launch'
same "the working folder is untouched (names, sizes, times)" "$before" \
  "$(cd "$home" && find . -print0 | sort -z | xargs -0 ls -ld --time-style=full-iso | md5sum)"
same "the working folder is untouched (contents)" "$before_sums" \
  "$(cd "$home" && find . -type f -print0 | sort -z | xargs -0 md5sum)"
same "*.sng is no longer a Drumtide song" "no" \
  "$(cd "$samples" && HOME="$home" XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype Party.sng 2>/dev/null | grep -q drumtide && echo yes || echo no)"

echo "package-check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
