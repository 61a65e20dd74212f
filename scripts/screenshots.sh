#!/usr/bin/env bash
# Makes the screenshots of the tour and the manual from the real program: screenshots.sh
# [BUILD_DIR [OUT_DIR]] (defaults: build, resources/screens). It starts its own Xvfb at twice
# the usual pixel density, a tray host and a copy of the program with a sample list in a home
# of its own, so the pictures are 2x pictures and nothing of the user's own session is touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/resources/screens}
scale=2
screen_w=$((1024 * scale)) screen_h=$((640 * scale))
# The sample settings put the list here.
list_x=$((screen_w * 68 / 100)) list_y=$((screen_h * 8 / 100))
# Every wait gives up after this many tenths of a second, so a broken window fails the run.
patience=150

work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

say() { echo "screenshots: $*" >&2; }
fail() { say "$*"; exit 1; }

# Polls "$@" until it succeeds.
wait_for() {
  local tries=0
  until "$@" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -lt "$patience" ] || fail "gave up waiting for: $*"
    sleep 0.1
  done
}

start_x() {
  exec 3< <(Xvfb -displayfd 1 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp -noreset \
              -dpi $((96 * scale)) 2>"$work/xvfb.log")
  pids+=($!)
  local number
  read -r -t 20 number <&3 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$number"
}

# A program copy of its own, so its data folder (beside it) holds the sample list; without the
# tour beside it the first start shows nothing.
prepare_program() {
  local app="$work/app" data
  mkdir -p "$app" "$work/home" "$work/run"
  chmod 700 "$app" "$work/run"
  cp "$build/bin/tasklume" "$build/bin/tips.txt" "$app/"
  cp -r "$build/bin/help" "$app/"
  data="$app/$(id -un)"
  mkdir -m 700 "$data"
  : >"$data/started.flag"
  write_sample_list "$data/list.cfg"
  write_settings "$data/pref.cfg"
}

# Day numbers count from 30 December 1899.
today=$(( $(date -u +%s) / 86400 + 25569 ))

write_sample_list() {
  local items=(
    "Slides for Monday's meeting|Work|1|$((today - 3))|$((today + 2))"
    "Birthday present for Anna|Home|0|$((today - 1))|$((today + 12))"
    "Renew the car insurance|Home|0|$((today - 6))|-1"
    "Send the quarterly report|Work|0|$((today - 2))|-1"
    "Read chapter 4 of the book||0|$((today - 9))|-1"
  )
  {
    printf '[ToDoList]\nCount=%d\n' "${#items[@]}"
    local i=0 show
    for item in "${items[@]}"; do
      IFS='|' read -r text category highlight created deadline <<<"$item"
      show=1
      [ "$i" -eq 4 ] && show=0
      printf '%d.Description=%s\n%d.Category=%s\n%d.Show=%d\n%d.Highlight=%d\n' \
        "$i" "$text" "$i" "$category" "$i" "$show" "$i" "$highlight"
      printf '%d.Created=%d\n%d.Edited=-1\n%d.Deadline=%d\n' "$i" "$created" "$i" "$i" "$deadline"
      i=$((i + 1))
    done
  } >"$1"
}

# The standard settings with two categories, the list a little further left.
write_settings() {
  sed -e 's/^  X = .*/  X = 0.680000000000000000/' -e 's/^  Y = .*/  Y = 0.080000000000000000/' \
    -e 's/^  TipIndex = .*/  TipIndex = -1/' \
    "$root/tests/data/settings_two_categories.cfg" >"$1"
}

# The user's own wallpaper: a calm gradient, set the way feh records it.
prepare_wallpaper() {
  convert -size "${screen_w}x${screen_h}" gradient:'#5b86b5'-'#1f3b5c' "$work/home/wallpaper.png"
  printf "#!/bin/sh\nfeh --no-fehbg --bg-scale '%s'\n" "$work/home/wallpaper.png" >"$work/home/.fehbg"
  HOME="$work/home" feh --no-fehbg --bg-scale "$work/home/wallpaper.png"
}

run_program() {
  local env=(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u DBUS_SESSION_BUS_ADDRESS
    HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
    QT_SCALE_FACTOR="$scale" QT_AUTO_SCREEN_SCALE_FACTOR=0)
  "${env[@]}" trayer --edge bottom --align right --widthtype request --height $((24 * scale)) \
    --transparent false --tint 0xd8d8d8 --SetDockType true >/dev/null 2>&1 &
  pids+=($!)
  wait_for xdotool search --class trayer
  shoot "$work/bare.png"
  "${env[@]}" "$work/app/tasklume" >"$work/tasklume.log" 2>&1 &
  pids+=($!)
  wait_for tray_icon
  wait_for list_on_desktop
  wait_for screen_settled
}

# The list's title band covers the wallpaper at the list's place.
list_on_desktop() {
  shoot "$work/desktop.png"
  [ "$(pixel_at "$work/desktop.png" $((list_x + 4)) $((list_y + 4)))" != \
    "$(pixel_at "$work/bare.png" $((list_x + 4)) $((list_y + 4)))" ]
}

screen_settled() {
  shoot "$work/settled.png"
  cmp -s "$work/settled.png" "$work/desktop.png" || { mv "$work/settled.png" "$work/desktop.png"; false; }
}

pixel_at() { convert "$1" -crop "1x1+$2+$3" -format '%[hex:p{0,0}]' info:; }

tray_icon() { xdotool search --onlyvisible --class tasklume | head -n 1 | grep .; }

# The window's place on the root window as WIDTHxHEIGHT+X+Y.
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {printf "%dx%d+%d+%d\n", w, h, x, y}'
}

shoot() { import -window root "$1"; }

# The box in which two shots differ, once the screen has settled on a difference.
changed_box() {
  local before=$1 shot="$work/after.png" box last="" tries=0
  while :; do
    shoot "$shot"
    box=$(convert "$before" "$shot" -compose difference -composite -format '%@' info: 2>/dev/null)
    [ "${box%%x*}" != 0 ] && [ "$box" = "$last" ] && break
    last=$box
    tries=$((tries + 1))
    [ "$tries" -lt "$patience" ] || fail "the screen did not change"
    sleep 0.1
  done
  echo "$box"
}

# crop SHOT BOX NAME [RESIZE]: one picture of OUT_DIR, small as PNGs go.
crop() {
  local resize=()
  [ -n "${4:-}" ] && resize=(-filter Lanczos -resize "$4")
  mkdir -p "$(dirname "$out/$3")"
  convert "$1" +repage -crop "$2" +repage "${resize[@]}" +dither -colors 256 -strip \
    -define png:compression-level=9 \
    "$out/$3.png"
}

click_icon() { xdotool mousemove --window "$(tray_icon)" $((12 * scale)) $((12 * scale)) click "$@" 1; }

open_window() {
  local title=$1; shift
  "$@"
  wait_for xdotool search --onlyvisible --name "^$title\$"
  xdotool search --onlyvisible --name "^$title\$" | head -n 1
}

# The desktop as the program left it, before any window opens.
shoot_desktop() {
  local panel w h x y margin=$((10 * scale))
  # The list is what changed in the upper half of the screen; the tray is in the lower.
  panel=$(convert "$work/bare.png" "$work/desktop.png" -crop "${screen_w}x$((screen_h / 2))+0+0" \
    -compose difference -composite -colorspace gray -threshold 10% -format '%@' info:)
  IFS='x+' read -r w h x y <<<"$panel"
  local panel_box="$((w + 2 * margin))x$((h + 2 * margin))+$((x - margin))+$((y - margin))"
  crop "$work/desktop.png" "$panel_box" tour/list-parts 420x
  crop "$work/desktop.png" "$panel_box" manual/desktop-panel@2x
  crop "$work/desktop.png" "$panel_box" manual/desktop-panel 50%
  crop "$work/desktop.png" "$((w + 6 * margin))x$((y + h + 3 * margin))+$((x - 3 * margin))+0" \
    tour/desktop-list 400x
  crop "$work/desktop.png" "$((120 * scale))x$((40 * scale))+$((screen_w - 120 * scale))+$((screen_h - 40 * scale))" \
    tour/tray
}

shoot_menu() {
  click_icon
  crop "$work/after.png" "$(changed_box "$work/desktop.png")" tour/menu
  xdotool key Escape
}

# window_shot ID FILE: the window as the screen shows it, once it has settled on a picture unlike
# FILE's last.
window_shot() {
  local previous="$work/previous.png" tries=0
  [ -f "$2" ] && mv "$2" "$previous" || : >"$previous"
  : >"$work/again.png"
  while :; do
    shoot "$work/screen.png"
    convert "$work/screen.png" -crop "$(geometry_of "$1")" +repage "$2"
    cmp -s "$2" "$work/again.png" && ! cmp -s "$2" "$previous" && break
    tries=$((tries + 1))
    [ "$tries" -lt "$patience" ] || fail "window $1 did not settle"
    cp "$2" "$work/again.png"
    sleep 0.1
  done
}

# Each page of the Settings window, opened from the tray menu and then by its tabs.
shoot_settings() {
  local page tab id size
  click_icon
  changed_box "$work/desktop.png" >/dev/null
  id=$(open_window Settings xdotool key Down Down Right Return)
  for page in appearance:62 listpos:172 categ:280 misc:393; do
    tab=${page#*:} page=${page%:*}
    xdotool mousemove --window "$id" $((tab * scale)) $((22 * scale)) click 1
    window_shot "$id" "$work/settings-$page.png"
    crop "$work/settings-$page.png" "100%x100%+0+0" "manual/settings-$page@2x"
    crop "$work/settings-$page.png" "100%x100%+0+0" "manual/settings-$page" 50%
  done
  # The options of the last page without the window's buttons.
  size=$(geometry_of "$id" | cut -d+ -f1)
  crop "$work/settings-misc.png" "${size%x*}x$((130 * scale))+0+0" tour/settings-misc 460x
  xdotool windowunmap --sync "$id"
}

# The Manage window as it opens, then with the shortcut menu of an item.
shoot_manage() {
  local id
  id=$(open_window 'Manage To-Do List' click_icon --repeat 2 --delay 80)
  window_shot "$id" "$work/manage-window.png"
  shoot "$work/manage.png"
  crop "$work/manage.png" "$(geometry_of "$id")" manual/manage@2x
  crop "$work/manage.png" "$(geometry_of "$id")" manual/manage 50%
  xdotool mousemove --window "$id" $((300 * scale)) $((118 * scale)) click 3
  changed_box "$work/manage.png" >/dev/null
  crop "$work/after.png" "$(geometry_of "$id")" tour/manage 680x
  xdotool key Escape
  shoot_export "$id"
}

# manual_shot ID NAME: the window as it settles, at 1x and 2x.
manual_shot() {
  window_shot "$1" "$work/$2.png"
  crop "$work/$2.png" "100%x100%+0+0" "manual/$2@2x"
  crop "$work/$2.png" "100%x100%+0+0" "manual/$2" 50%
}

# The export wizard's three pages, from the Manage window's Export button to a backup file.
shoot_export() {
  local id
  id=$(open_window 'Export To-Do List Wizard' \
    xdotool mousemove --window "$1" $((424 * scale)) $((22 * scale)) click 1)
  xdotool mousemove --window "$id" $((38 * scale)) $((174 * scale)) click 1
  manual_shot "$id" export-format
  xdotool key Return
  mkdir -p "$work/home/Documents"
  xdotool mousemove --window "$id" $((200 * scale)) $((78 * scale)) click 1
  # The box offers a path of its own; the shot shows one typed over it.
  xdotool key ctrl+a
  xdotool type --delay 10 "$work/home/Documents/my-list.tlm"
  manual_shot "$id" export-path
  xdotool key Return
  manual_shot "$id" export-done
  [ -s "$work/home/Documents/my-list.tlm" ] || fail "the export wizard wrote no backup"
  xdotool key Return
}

start_x
prepare_program
prepare_wallpaper
run_program
shoot_desktop
shoot_menu
shoot_settings
shoot_manage
say "pictures in $out"
