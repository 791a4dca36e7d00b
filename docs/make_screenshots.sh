#!/bin/sh
# Writes the pictures of docs/screenshots/ from a build of the game, under a virtual X display
# (xvfb-run, with Mesa's software OpenGL where there is no graphics card):
#
#   docs/make_screenshots.sh                  # uses ./build/dragstrip
#   DRAGSTRIP=build-x/dragstrip docs/make_screenshots.sh
#
# Every picture is frame N of a seeded run on the game's simulated clock (1/60 s of game time a
# frame), so the same build writes the same pictures on any machine. They are taken at the High
# quality level, which a software renderer would not start on by itself. Each run gets a fresh data
# directory: nothing of a player's own progress is read or changed. With pngquant installed
# (apt-get install pngquant) the pictures are stored in a palette of 256 colours, a third the size.
set -eu
cd "$(dirname "$0")/.."
exe=${DRAGSTRIP:-./build/dragstrip}
out=docs/screenshots
if [ ! -x "$exe" ]; then
    echo "make_screenshots: no game at $exe; build it first or set DRAGSTRIP" >&2
    exit 2
fi
command -v xvfb-run >/dev/null || { echo "make_screenshots: xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

shot() {
    name=$1
    seed=$2
    shift 2
    ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --data-dir "$data/$name" --seed "$seed" --quality High \
        --screenshot "$out/$name.png" "$@" 2>"$data/$name.log" || { cat "$data/$name.log" >&2; exit 1; }
    # The strip's textures make big pictures; pngquant (when installed) keeps them small for the
    # README at no visible cost.
    if command -v pngquant >/dev/null; then
        pngquant --quality 80-95 --speed 1 --force --output "$out/$name.png" "$out/$name.png"
    fi
    echo "$out/$name.png"
}

# name, seed, what to run
shot consent 3 --scene Consent --at-frame 30                     # the first screen: the advert choice
shot garage 3 --scene Menu --at-frame 90                         # the garage, its camera at rest
shot countdown 3 --scene Race1 --autoplay --at-frame 200         # revving on the line, "03"
shot race 3 --scene Race2 --autoplay --at-frame 1000             # third gear on the dusk strip, the rival on nitro
shot results 1 --scene Menu --autoplay --races 1 --at-frame 2030 # a race from the garage won, then its results

# The same race as "race" after MPH was chosen in the garage's header: the speedometer's scale and
# the speed readout in mph, the rest of the picture unchanged.
printf '%s\n' 'wait-visible menuUI.mainMenu.startGameButton' 'click "/Header/Mph Button"' \
    'expect-store IsKmhOrMph 1' >"$data/mph.script"
"$exe" --headless --data-dir "$data/race-mph" --scene Menu --script "$data/mph.script" 2>"$data/mph.log" ||
    { cat "$data/mph.log" >&2; exit 1; }
shot race-mph 3 --scene Race2 --autoplay --at-frame 1000
