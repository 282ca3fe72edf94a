#!/usr/bin/env bash
# The installed tree: `cmake --install BUILD --prefix SCRATCH`, then
#  - the layout, and run paths that name no folder of the build;
#  - every program started from the prefix, moved elsewhere after installing, finds
#    its libraries and data (export, thumbnail and selfplay of an installed example,
#    the player's screenshot on SDL's dummy display);
#  - the menu entries, metainfo and file-type definition checked with
#    desktop-file-validate, appstreamcli and xmllint, and the file types recognised
#    by xdg-mime through a scratch MIME database;
#  - the icons' PNG sizes.
# A checker that is missing is reported and skipped (scripts/install-deps installs
# them all).
set -euo pipefail

build=${1:?usage: install_test.sh BUILD_DIR}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zinga-install-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
have() {
  if command -v "$1" >/dev/null; then
    return 0
  fi
  echo "skipped: $1 is not installed ($2)"
  return 1
}

cmake --install "$build" --prefix "$scratch/installed" >"$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; exit 1; }

# The prefix is moved after installing: nothing may depend on where it was put.
mkdir -p "$scratch/moved"
mv "$scratch/installed" "$scratch/moved/usr"
prefix=$scratch/moved/usr

# --- Layout -----------------------------------------------------------------------
for file in \
  bin/zinga-tool bin/zinga-play \
  lib/zinga/libZinga32.so.0 lib/zinga/libZiEdit32.so.0 lib/zinga/libZiPict32.so.0 \
  lib/zinga/libZiSelf32.so.0 lib/zinga/libmail.so.0 lib/zinga/libZingaQt.so.0 \
  lib/zinga/libzmapi.so lib/zinga/libzvim.so \
  lib/zinga/zinga-play lib/zinga/zinga-selfrun lib/zinga/zinga-unpack.dat \
  lib/zinga/zinga-display.dat \
  share/zinga/examples/birthday.zga share/zinga/examples/seasons-greetings.zga \
  share/zinga/examples/thank-you.zga share/zinga/Icons share/zinga/char \
  share/applications/org.korvane.Zinga.desktop \
  share/applications/org.korvane.ZingaPlayer.desktop \
  share/metainfo/org.korvane.Zinga.metainfo.xml \
  share/mime/packages/zinga.xml share/thumbnailers/zinga.thumbnailer \
  share/icons/hicolor/scalable/apps/zinga.svg \
  share/icons/hicolor/scalable/mimetypes/application-x-zinga-animation.svg \
  share/man/man1/zinga.1.gz share/man/man1/zinga-play.1.gz share/man/man1/zinga-tool.1.gz \
  share/doc/zinga/copyright share/doc/zinga/changelog.gz; do
  [[ -e $prefix/$file ]] || fail "$file is not installed"
done
[[ $(readlink "$prefix/bin/zinga-play") == ../lib/zinga/zinga-play ]] ||
  fail "bin/zinga-play is not the link into lib/zinga"

# Run paths are relative to the binaries ($ORIGIN), never a folder of the build.
while IFS= read -r -d '' binary; do
  if ! head -c 4 "$binary" | grep -q $'\x7fELF'; then
    continue
  fi
  runpath=$(readelf -d "$binary" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
  IFS=: read -r -a entries <<<"$runpath"
  for entry in "${entries[@]}"; do
    [[ $entry == '$ORIGIN'* ]] || fail "${binary#"$prefix"/} has the run path $entry"
  done
done < <(find "$prefix/bin" "$prefix/lib" -type f -print0)

# --- Programs started from the prefix -----------------------------------------------
out=$scratch/out
mkdir -p "$out"
example=$prefix/share/zinga/examples/birthday.zga

"$prefix/bin/zinga-tool" --help >"$out/help.txt" || fail "zinga-tool --help"
grep -q '^  thumbnail FILE OUT.png --size N' "$out/help.txt" ||
  fail "zinga-tool --help does not list thumbnail"

# The manual page names every command the program has.
for command in $(sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p; s/^  \([a-z][a-z-]*\)$/\1/p' "$out/help.txt"); do
  [[ $command == help ]] && continue
  gzip -dc "$prefix/share/man/man1/zinga-tool.1.gz" | grep -q "^\.BI\? \"\?$command " ||
    fail "zinga-tool.1 does not describe the command $command"
done

if "$prefix/bin/zinga-tool" export "$example" "$out/birthday.gif" >/dev/null; then
  [[ $(head -c 6 "$out/birthday.gif") == GIF89a ]] || fail "export wrote no GIF"
else
  fail "zinga-tool export of an installed example"
fi

for name in birthday seasons-greetings thank-you; do
  if "$prefix/bin/zinga-tool" thumbnail "$prefix/share/zinga/examples/$name.zga" \
    "$out/$name.png" --size 128; then
    [[ $(head -c 8 "$out/$name.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
      fail "thumbnail of $name is no PNG"
  else
    fail "zinga-tool thumbnail of $name"
  fi
done

# The thumbnailer as a desktop runs it: in a bubblewrap sandbox without network or
# any writable folder but the one the thumbnail goes to (mounted as /tmp), with the
# file to thumbnail bound read-only beside it, the system read-only, the way the
# desktop's thumbnail factory sets it up.
if have bwrap bubblewrap; then
  sandbox=(bwrap --ro-bind /usr /usr --ro-bind-try /etc/ld.so.cache /etc/ld.so.cache
    --ro-bind-try /etc/fonts /etc/fonts --ro-bind-try /var/cache/fontconfig /var/cache/fontconfig
    --symlink usr/lib /lib --symlink usr/lib64 /lib64 --symlink usr/bin /bin
    --proc /proc --dev /dev --chdir / --setenv GIO_USE_VFS local
    --unshare-all --die-with-parent)
  # (In a sanitizer build the leak checker cannot stop the world inside the sandbox.)
  if [[ -n ${ASAN_OPTIONS:-} ]]; then
    sandbox+=(--setenv ASAN_OPTIONS "$ASAN_OPTIONS:detect_leaks=0")
  fi
  if "${sandbox[@]}" /usr/bin/true 2>/dev/null; then
    mkdir -p "$scratch/sandbox-out"
    exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/thumbnailers/zinga.thumbnailer")
    input=/tmp/file-to-thumbnail.zga
    output=/tmp/thumbnail.png
    command_line=${exec_line//%i/$input}
    command_line=${command_line//%o/$output}
    command_line=${command_line//%s/256}
    read -r -a words <<<"$command_line"
    # (The installation appears at yet another place inside.)
    words[0]=/opt/zinga/bin/${words[0]}
    if "${sandbox[@]}" --ro-bind "$prefix" /opt/zinga --bind "$scratch/sandbox-out" /tmp \
      --ro-bind "$example" "$input" "${words[@]}"; then
      # (The input's mount point is left behind by bwrap, empty.)
      [[ $(ls "$scratch/sandbox-out" | tr '\n' ' ') == "file-to-thumbnail.zga thumbnail.png " ]] ||
        fail "the sandboxed thumbnailer left: $(ls "$scratch/sandbox-out" | tr '\n' ' ')"
    else
      fail "the thumbnailer in the sandbox"
    fi
  else
    echo "skipped: bwrap cannot make a sandbox here"
  fi
fi

# The self-playing program is built from the installed program folder (lib/zinga).
if env -u ZINGA_PROGRAM_DIR "$prefix/bin/zinga-tool" selfplay "$example" "$out/birthday.run" \
  >/dev/null; then
  player_size=$(stat -c %s "$prefix/lib/zinga/zinga-play")
  [[ -x $out/birthday.run && $(stat -c %s "$out/birthday.run") -gt $player_size ]] ||
    fail "the self-playing program does not hold the player"
else
  fail "zinga-tool selfplay from the installed tree"
fi

# The player on SDL's dummy display: it loads the example, plays it briefly and
# writes the picture it shows.
if SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$prefix/bin/zinga-play" "$example" \
  --screenshot "$out/shot.ppm" --seconds 1; then
  [[ $(head -c 2 "$out/shot.ppm") == P6 ]] || fail "the player wrote no PPM screenshot"
else
  fail "zinga-play from the installed tree"
fi

# --- Menu entries, metainfo, file types -------------------------------------------------
if have desktop-file-validate desktop-file-utils; then
  for entry in "$prefix"/share/applications/*.desktop; do
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
    [[ -z $report ]] || fail "desktop-file-validate ${entry##*/}: $report"
  done
fi
if have appstreamcli appstream; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.korvane.Zinga.metainfo.xml" \
    >"$scratch/appstream.txt" 2>&1 || { cat "$scratch/appstream.txt" >&2; fail "appstreamcli validate"; }
fi
if have xmllint libxml2-utils; then
  xmllint --noout "$prefix/share/mime/packages/zinga.xml" "$prefix/share/metainfo/"*.xml ||
    fail "xmllint"
fi

if have update-mime-database shared-mime-info && have xdg-mime xdg-utils && have gio libglib2.0-bin; then
  # A MIME database of its own: the freedesktop.org types and ours, nothing else.
  data=$scratch/xdg-data
  mkdir -p "$data/mime/packages" "$scratch/home" "$scratch/files"
  cp /usr/share/mime/packages/freedesktop.org.xml "$prefix/share/mime/packages/zinga.xml" \
    "$data/mime/packages/"
  XDG_DATA_DIRS="$data" update-mime-database "$data/mime" || fail "update-mime-database"
  cp "$example" "$scratch/files/greeting.zga"
  # The compressed form renamed without an extension, found by its magic bytes.
  cp "$example" "$scratch/files/greeting"
  # The plain form: a new document's first chunk without an extension.
  printf 'EFX\x1a\x09\x00\x00\x00\x00STAG' >"$scratch/files/plain"
  object=$(find "$prefix/share/zinga/char" -name '*.zob' -print -quit)
  cp "$object" "$scratch/files/item.zob"
  printf 'CEFX, but not a greeting\n' >"$scratch/files/other"
  while read -r name expected; do
    got=$(env -i PATH="$PATH" HOME="$scratch/home" XDG_DATA_HOME="$scratch/home" \
      XDG_DATA_DIRS="$data" XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local \
      xdg-mime query filetype "$scratch/files/$name" 2>/dev/null) || true
    [[ $got == "$expected" ]] || fail "xdg-mime: $name is '$got', not $expected"
  done <<'EOF'
greeting.zga application/x-zinga-animation
greeting application/x-zinga-animation
plain application/x-zinga-animation
item.zob application/x-zinga-object
other text/plain
EOF
fi

# --- Icons ---------------------------------------------------------------------------------
for size in 16 22 24 32 48 64 128 256 512; do
  for icon in apps/zinga mimetypes/application-x-zinga-animation; do
    png=$prefix/share/icons/hicolor/${size}x${size}/$icon.png
    # The PNG header's width and height (bytes 16-23, big-endian).
    dims=$(od -An -tu4 --endian=big -j16 -N8 "$png" 2>/dev/null | tr -s ' ' | sed 's/^ //')
    [[ $dims == "$size $size" ]] || fail "$icon at ${size}x${size}: $dims"
  done
done

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed tree checked"
