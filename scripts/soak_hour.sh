#!/usr/bin/env bash
# A scripted soak of the sanitizer standalone, not run by CI: the program on a private X server
# with openbox, a fresh home, runtime and temporary folder, and a PulseAudio null sink as its
# sound card, driven with xdotool in rounds until the time is up (docs/testing.md).
#
# Usage: soak_hour.sh [SECONDS] [BUILD_DIR] [OUT_DIR]
#   SECONDS    how long the rounds run (3600)
#   BUILD_DIR  the AddressSanitizer build holding the standalone (build/asan)
#   OUT_DIR    where the log, the summary, the sanitizer reports and the pictures go
#              (a new folder under /tmp)
# Exits 0 when the run saw no fault, 1 when it saw one, 2 when it could not start.
set -uo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
duration="${1:-3600}"
build="${2:-build/asan}"
out="${3:-$(mktemp -d /tmp/tq-soak-XXXXXX)}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

program="$(find "$build" -type f -name Tonquill -perm -u+x -path '*Standalone*' 2>/dev/null | head -1)"
[[ -z "$program" ]] && program="$(find "$build" -type f -name Tonquill -perm -u+x 2>/dev/null | head -1)"
if [[ -z "$program" ]]; then
  echo "soak: no Tonquill program under $build (build the Tonquill target)" >&2
  exit 2
fi
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"

# Debian's interpreter: the picture reader needs python3-pil and the MIDI file python3-mido.
py=/usr/bin/python3
for tool in Xvfb openbox xdotool xwd xwininfo pulseaudio pactl sox espeak-ng ffmpeg "$py"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "soak: needs $tool (apt-get install xvfb openbox xdotool x11-apps x11-utils pulseaudio pulseaudio-utils" \
         "libasound2-plugins sox espeak-ng ffmpeg python3-pil python3-mido)" >&2
    exit 2
  fi
done

desk="$out/desk"
rm -rf "$desk"
mkdir -p "$desk/home/.config/Tonquill" "$desk/run" "$desk/tmp" "$desk/media"
chmod 700 "$desk/run"
home="$desk/home"
run="$desk/run"
media="$desk/media"

pids=()
cleanup() {
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null
  done
  for p in "${pids[@]}"; do
    wait "$p" 2>/dev/null
  done
}
trap cleanup EXIT

# A display no other server holds.
display=""
for _ in $(seq 1 20); do
  n=$((400 + RANDOM % 500))
  [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xpid=$!
  for _ in $(seq 1 100); do
    [[ -e "/tmp/.X11-unix/X$n" ]] && break
    sleep 0.1
  done
  if kill -0 "$xpid" 2>/dev/null && [[ -e "/tmp/.X11-unix/X$n" ]]; then
    display=":$n"
    pids+=("$xpid")
    break
  fi
  kill "$xpid" 2>/dev/null
done
if [[ -z "$display" ]]; then
  echo "soak: could not start Xvfb" >&2
  exit 2
fi
DISPLAY="$display" openbox --sm-disable >"$out/openbox.log" 2>&1 &
pids+=("$!")

# The sound card: a null sink of a PulseAudio server of this user alone, reached through ALSA's
# pulse plug-in as the default device.
export HOME="$home" XDG_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$home/.config" TMPDIR="$desk/tmp"
pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
  --load="module-native-protocol-unix socket=$run/pulse-native auth-anonymous=1" \
  --load="module-null-sink sink_name=soak_sink sink_properties=device.description=SoakSink" \
  --load="module-always-sink" >"$out/pulseaudio.log" 2>&1 &
pids+=("$!")
export PULSE_SERVER="unix:$run/pulse-native"
for _ in $(seq 1 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "soak: PulseAudio did not start (see $out/pulseaudio.log)" >&2
  exit 2
fi
pactl set-default-sink soak_sink >/dev/null 2>&1
cat >"$home/.asoundrc" <<EOF
pcm.!default { type pulse server "unix:$run/pulse-native" }
ctl.!default { type pulse server "unix:$run/pulse-native" }
EOF

# A user who has seen the start-up help, the news and the output mode question.
cat >"$home/.config/Tonquill/settings.json" <<'EOF'
{"showQuickStartOnOpen": 0, "showWhatsNewOnStartup": 0, "pillCalloutDismissed": 1, "uiScale": 100,
 "uiScaleChosen": 1, "autosaveEnabled": 1, "showModeOnboarding": 0}
EOF

# The files the rounds open, made here: a scan (a chord), a voice (speech), a film, a MIDI
# file, a picture.
sox -n -r 44100 -c 1 "$media/scan-chord.wav" synth 6 sine 220 sine 330 sine 440 remix - gain -6 2>>"$out/media.log"
espeak-ng -w "$media/voice.wav" "one two three four five six seven eight, the quick brown fox" 2>>"$out/media.log"
sox "$media/voice.wav" -r 44100 "$media/voice-44k.wav" 2>>"$out/media.log" && mv "$media/voice-44k.wav" "$media/voice.wav"
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 3 -pix_fmt yuv420p "$media/clip.mp4" 2>>"$out/media.log"
"$py" - "$media/tune.mid" <<'EOF' 2>>"$out/media.log"
import sys, mido
f = mido.MidiFile(ticks_per_beat=480)
t = mido.MidiTrack(); f.tracks.append(t)
for i, n in enumerate([60, 62, 64, 65, 67, 69, 71, 72]):
    t.append(mido.Message('note_on', note=n, velocity=90, time=0 if i == 0 else 0))
    t.append(mido.Message('note_off', note=n, velocity=0, time=480))
f.save(sys.argv[1])
EOF
"$py" -c "from PIL import Image, ImageDraw
im = Image.new('RGB', (200, 120), (30, 60, 200)); d = ImageDraw.Draw(im); d.ellipse((40, 20, 160, 100), fill=(250, 200, 40))
im.save('$media/picture.png')" 2>>"$out/media.log"
for f in scan-chord.wav voice.wav clip.mp4 tune.mid picture.png; do
  if [[ ! -s "$media/$f" ]]; then
    echo "soak: could not make $f (see $out/media.log)" >&2
    exit 2
  fi
done

echo "soak: $program for $duration s on $display; log in $out/soak.log"
DISPLAY="$display" "$py" "$root/scripts/soak_driver.py" --program "$program" --duration "$duration" \
  --out "$out" --desk "$desk" --display "$display" ${TQ_SOAK_ONLY:+--only "$TQ_SOAK_ONLY"}
status=$?
echo "soak: summary in $out/summary.txt"
cat "$out/summary.txt" 2>/dev/null
exit "$status"
