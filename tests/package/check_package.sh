#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks it as Debian's tools and a user would:
# check_package.sh BUILD_DIR WITH_TOUR(0|1)
set -euo pipefail
build=$1
with_tour=$2
work=$(mktemp -d)
# The first start of the installed program opens the tour, whose window nothing closes here: it
# is ended by its file, which only this check's copy has.
end_tours() {
  local exe
  for exe in /proc/[0-9]*/exe; do
    case $(readlink "$exe" 2>/dev/null) in
      "$work/root/usr/lib/tasklume/tour" | "$work/root/usr/lib/tasklume/tour (deleted)")
        kill -TERM "$(basename "$(dirname "$exe")")" 2>/dev/null || true ;;
    esac
  done
}
trap 'end_tours; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" || {
  cat "$work/cpack.log"
  fail "cpack could not build the package"
}
deb=$(echo "$work"/out/tasklume_*.deb)
[ -f "$deb" ] || fail "no package in $work/out"
echo "package: $(basename "$deb")"

# Every file a desktop program needs, where Debian and freedesktop.org look for it.
expected=(
  ./usr/bin/tasklume
  ./usr/lib/tasklume/tasklume
  ./usr/lib/tasklume/lib/libtasklume-program.so
  ./usr/lib/tasklume/tips.txt
  ./usr/lib/tasklume/help/index.htm
  ./usr/share/applications/tasklume.desktop
  ./usr/share/icons/hicolor/scalable/apps/tasklume.svg
  ./usr/share/metainfo/org.example.tasklume.metainfo.xml
  ./usr/share/dbus-1/interfaces/org.tasklume.Tasklume.xml
  ./usr/share/man/man1/tasklume.1.gz
  ./usr/share/doc/tasklume/copyright
  ./usr/share/doc/tasklume/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/tasklume.png")
done
[ "$with_tour" = 1 ] && expected+=(./usr/lib/tasklume/tour)
listing=$(dpkg-deb --contents "$deb")
files=$(awk '{ print $6 }' <<<"$listing")
for file in "${expected[@]}"; do
  grep -qxF "$file" <<<"$files" || fail "the package lacks $file"
done
grep -q ' ./usr/bin/tasklume -> ../lib/tasklume/tasklume$' <<<"$listing" ||
  fail "/usr/bin/tasklume is no relative link to the program"

# The dependencies come from the libraries the program links.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends names no $library"
done

# Errors fail; the warnings that are kept are printed and explained in the README.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

# Installed into a scratch root, as dpkg installs it.
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
fakeroot=()
[ "$(id -u)" -ne 0 ] && fakeroot=(fakeroot)
# The scratch root knows no other package, so the dependencies are the host's to meet.
"${fakeroot[@]}" dpkg --root="$root" --force-depends --force-not-root --log=/dev/null \
  --install "$deb" >"$work/dpkg.log" 2>&1 || {
  cat "$work/dpkg.log"
  fail "dpkg could not install the package"
}

desktop-file-validate "$root/usr/share/applications/tasklume.desktop" ||
  fail "the menu entry is not valid"
grep -qxF 'Exec="/usr/bin/tasklume"' "$root/usr/share/applications/tasklume.desktop" ||
  fail "the menu entry does not start /usr/bin/tasklume"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.example.tasklume.metainfo.xml" ||
  fail "the AppStream metadata is not valid"

# The installed command answers without a display and without a home of its own to touch.
home=$work/home
mkdir -p "$home"
version=$(env -i PATH=/usr/bin:/bin HOME="$home" "$root/usr/bin/tasklume" --version) ||
  fail "the installed tasklume --version failed"
echo "tasklume --version: $version"
grep -q '1\.01' <<<"$version" || fail "tasklume --version names no version"
[ -z "$(ls -A "$home")" ] || fail "tasklume --version wrote into the home folder"
[ -z "$(find "$root/usr/lib/tasklume" -mindepth 1 -maxdepth 1 -type d ! -name help ! -name lib)" ] ||
  fail "tasklume --version made a data folder beside the program"

# A user's run across an update of the package: the data lives in the user's own folder, the
# running copy goes on while its files are replaced, the next start is the new one, and the
# autostart entry names the command. Becoming another user takes root; setpriv and env replace
# themselves, so the process started is the program.
if [ "$(id -u)" -ne 0 ]; then
  echo "package checked (the run as another user needs root)"
  exit 0
fi
chmod 755 "$work"
user=$work/user
data=$user/home/.local/share/tasklume/nobody
mkdir -p "$user/run" "$data"
printf '[ToDoList]\r\nCount=1\r\n0.Description=Renew the passport\r\n0.Show=1\r\n0.Created=46380\r\n' >"$data/list.cfg"
cp "$data/list.cfg" "$work/list.before"
chown -R nobody "$user"
chmod 700 "$user/run" "$data"

start_as_user() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$user/home" XDG_RUNTIME_DIR="$user/run" PATH=/usr/bin:/bin \
    QT_QPA_PLATFORM=offscreen "$root/usr/bin/tasklume" >>"$work/run.log" 2>&1 &
  running=$!
}
wait_for() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
end_run() {
  kill -TERM "$running"
  wait "$running" || true
}
reinstall() {
  dpkg --root="$root" --force-depends --log=/dev/null --install "$deb" >"$work/dpkg.log" 2>&1 || {
    cat "$work/dpkg.log"
    fail "dpkg could not install the package again"
  }
}

start_as_user
wait_for test -e "$data/started.flag" || {
  cat "$work/run.log"
  fail "the installed program did not start its data in the user's folder"
}
reinstall
kill -0 "$running" || fail "the running program ended when the package was installed again"
readlink "/proc/$running/exe" | grep -q '(deleted)$' || fail "the running program's file was not replaced"
end_run
[ -e "$data/pref.cfg" ] || fail "the program ended after the update without saving its settings"
cmp -s "$data/list.cfg" "$work/list.before" || fail "the list changed across the update"
grep -qxF "Exec=\"$root/usr/bin/tasklume\"" "$user/home/.config/autostart/tasklume.desktop" ||
  fail "the autostart entry does not name the command"

start_as_user
wait_for test -e "$data/tolistbk.bmp" || fail "the next start did not draw the list"
readlink "/proc/$running/exe" | grep -qv '(deleted)$' || fail "the next start is not the new program"
end_run

dpkg --root="$root" --log=/dev/null --purge tasklume >"$work/dpkg.log" 2>&1 || {
  cat "$work/dpkg.log"
  fail "dpkg could not remove the package"
}
[ ! -e "$root/usr/lib/tasklume" ] || fail "removing the package left $(ls -A "$root/usr/lib/tasklume")"
cmp -s "$data/list.cfg" "$work/list.before" || fail "removing the package touched the list"
echo "package checked"
