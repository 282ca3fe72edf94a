#!/usr/bin/env bash
# Times zinga-tool's MP4 export of each demo greeting against ffmpeg's command line
# doing the encoding part of the same work: the pictures `zinga-tool render` writes
# (each shown for the duration the export gives it) and a WAV of the same sound track,
# encoded with the same settings (libx264 Main, no B-frames, CRF 23, preset fast;
# AAC 160 kb/s; index at the front). ffmpeg is given the pictures and the sound
# ready-made, so the ratio shows what playing, composing and mixing add to encoding.
#
# usage: bench/export/compare_with_ffmpeg.sh [BUILD_DIR]   (default build/release)
set -euo pipefail

build=${1:-build/release}
tool=$build/tools/zinga-tool
examples=$build/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Processor time (user + system, all threads) rather than wall time, so that the
# figures hold on a shared, busy machine.
seconds() { # command… -> CPU seconds on stdout
  local times=$work/times
  /usr/bin/time -f '%U %S' -o "$times" "$@" >/dev/null 2>&1
  awk '{print $1 + $2}' "$times"
}

printf '%-18s %8s %8s %10s %10s %7s\n' demo video_s ours_cpu ffmpeg_cpu realtime ratio
for demo in birthday seasons-greetings thank-you; do
  file=$examples/$demo.zga
  [[ -f $file ]] || { echo "no $file (build the gallery first)" >&2; exit 1; }
  ours=$(seconds "$tool" export "$file" "$work/$demo.mp4" --no-progress)

  # The same pictures and sound, ready for ffmpeg: PNGs with their durations taken
  # from the exported file, and its sound track as a WAV.
  "$tool" render "$file" --out "$work/$demo-frames" >/dev/null
  ffmpeg -v error -y -i "$work/$demo.mp4" -vn -c:a pcm_s16le "$work/$demo.wav"
  mapfile -t durations < <(ffprobe -v error -select_streams v -show_entries \
    packet=duration_time -of csv=p=0 "$work/$demo.mp4")
  # The export repeats a picture held longer than two seconds every two seconds:
  # such packets (two seconds each, while there are more packets than pictures left)
  # are merged back into one picture.
  pngs=("$work/$demo-frames"/frame_*.png)
  list=$work/$demo.txt
  : >"$list"
  p=0
  n=${#durations[@]}
  for ((k = 0; k < ${#pngs[@]} && p < n; k++)); do
    d=${durations[$p]}
    p=$((p + 1))
    while [[ $d == 2.000000 ]] && ((n - p > ${#pngs[@]} - k - 1)); do
      d=$(awk -v a="$d" -v b="${durations[$p]}" 'BEGIN {printf "%.6f", a + b}')
      p=$((p + 1))
    done
    printf "file '%s'\nduration %s\n" "${pngs[$k]}" "$d" >>"$list"
  done
  theirs=$(seconds ffmpeg -v error -y -f concat -safe 0 -i "$list" -i "$work/$demo.wav" \
    -c:v libx264 -profile:v main -bf 0 -crf 23 -preset fast -pix_fmt yuv420p \
    -c:a aac -b:a 160k -movflags +faststart -fps_mode vfr "$work/$demo-ffmpeg.mp4")
  video=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/$demo.mp4")
  printf '%-18s %8.2f %8.2f %10.2f %9.1fx %6.2f\n' "$demo" "$video" "$ours" "$theirs" \
    "$(awk -v a="$video" -v b="$ours" 'BEGIN {print a / b}')" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN {print a / b}')"
done
echo "times are CPU seconds; realtime: seconds of video per CPU second of export;"
echo "ratio: ours / ffmpeg's"
