#!/usr/bin/env bash
# End-to-end checks of the real corvane binary: the command-line answers
# outside a terminal, then the editor in an 80x25 tmux pane. Each run in tmux
# records the terminal's settings before the editor starts and after it
# ends, so that the check sees exactly what the editor left behind.
#
# Usage: run_e2e.sh PATH_TO_CORVANE
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 PATH_TO_CORVANE" >&2
  exit 2
fi
CORVANE=$(realpath -- "$1")
[[ -x $CORVANE ]] || { echo "e2e: $1 is not an executable" >&2; exit 2; }
command -v tmux >/dev/null || { echo "e2e: tmux is not installed" >&2; exit 2; }

export LC_ALL=C.UTF-8
unset TMUX TMUX_PANE

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/corvane-e2e.XXXXXX")
# Recovery copies of the runs that are stopped by a signal stay in the scratch
# directory, out of the user's own state directory.
export XDG_STATE_HOME=$SCRATCH/state
SOCKET="corvane-e2e-$$-$RANDOM"
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }

SOCKET_PATH=""  # known once the server runs; tmux leaves the socket file behind

cleanup() {
  tm kill-server 2>/dev/null || true
  [[ -z $SOCKET_PATH ]] || rm -f -- "$SOCKET_PATH"
  rm -rf -- "$SCRATCH"
}
trap cleanup EXIT

CHECKS=0
CURRENT=""  # the tmux session whose pane a failure shows

pass() {
  CHECKS=$((CHECKS + 1))
  echo "ok: $1"
}

fail() {
  echo "FAIL: $1" >&2
  if [[ -n $CURRENT ]] && tm has-session -t "$CURRENT" 2>/dev/null; then
    echo "--- pane of session $CURRENT:" >&2
    tm capture-pane -p -t "$CURRENT" >&2 || true
    echo "---" >&2
  fi
  exit 1
}

pane() { tm capture-pane -p -t "$CURRENT"; }
pane_format() { tm display -p -t "$CURRENT" "$1"; }

now_us() { echo "${EPOCHREALTIME/[.,]/}"; }

# Polls the pane until `text` appears in it (or, with a row number, in that
# row), for at most `seconds`. The whole pane is read with wrapped lines
# joined, so that text running over the right edge is found too.
wait_for_text() {
  local text=$1 seconds=$2 row=${3:-} screen
  local deadline=$(($(now_us) + seconds * 1000000))
  while :; do
    if [[ -n $row ]]; then
      screen=$(pane | sed -n "$((row + 1))p") || return 1
    else
      screen=$(tm capture-pane -p -J -t "$CURRENT") || return 1
    fi
    [[ $screen == *"$text"* ]] && return 0
    (($(now_us) < deadline)) || return 1
    sleep 0.05
  done
}

wait_for_no_text() {
  local text=$1 seconds=$2
  local deadline=$(($(now_us) + seconds * 1000000))
  while [[ $(pane) == *"$text"* ]]; do
    (($(now_us) < deadline)) || return 1
    sleep 0.05
  done
}

EXAMPLE_DIR=$(cd "$(dirname "$0")/../../examples/tour" && pwd)

# Starts corvane with the given arguments in a new session named `name`,
# in its own directory under the scratch directory. The pane keeps running
# a shell after the editor ends, so that its state can be read. The editor
# gets the environment changes in the array EDITOR_ENV (`env` arguments).
# With RECORD=1 every byte the editor writes is kept in output.bin in its
# directory: the pane waits for the recording to begin before it starts.
EDITOR_ENV=()
start_editor() {
  local name=$1
  shift
  local dir=$SCRATCH/$name
  mkdir -p "$dir"
  [[ ${RECORD:-} != 1 ]] || : >"$dir/hold"
  cat >"$dir/run.sh" <<'EOF'
cd "$(dirname "$0")"
while [ -e hold ]; do sleep 0.02; done
ulimit -c 0
stty -a > stty-before.txt
# The inner shell writes its pid and becomes corvane, so that pid is the editor's.
bash -c 'echo $$ > corvane.pid; exec "$0" "$@"' "$@"
code=$?
stty -a > stty-after.txt
echo "EXIT=$code"
sleep 60
EOF
  local cmd
  cmd=$(printf '%q ' env "${EDITOR_ENV[@]}" bash "$dir/run.sh" "$CORVANE" "$@")
  tm new-session -d -s "$name" -x 80 -y 25 "$cmd"
  CURRENT=$name
  if [[ ${RECORD:-} == 1 ]]; then
    tm pipe-pane -O -t "$name" "cat > $(printf '%q' "$dir/output.bin")"
    rm -f -- "$dir/hold"
  fi
  [[ -n $SOCKET_PATH ]] || SOCKET_PATH=$(pane_format '#{socket_path}')
  local size
  size=$(pane_format '#{pane_width}x#{pane_height}')
  [[ $size == 80x25 ]] || fail "$name: the pane is $size, not 80x25"
}

editor_dir() { echo "$SCRATCH/$CURRENT"; }

# The statusbar follows the start-up banner after about a second.
expect_statusbar() {
  wait_for_text "Esc:Menu" 5 0 || fail "$CURRENT: no \"Esc:Menu\" in row 0 within 5 s"
  local row0
  row0=$(pane | head -n 1)
  [[ $row0 == "Esc:Menu "* ]] || fail "$CURRENT: row 0 does not start with \"Esc:Menu\": $row0"
  local col
  for col in 9 19 68 72 76; do
    [[ ${row0:col:1} == "│" ]] ||
      fail "$CURRENT: row 0 has no separator at column $col: $row0"
  done
  pass "$CURRENT: row 0 shows the statusbar with its separators"
}

expect_exit() {
  local code=$1
  wait_for_text "EXIT=" 5 || fail "$CURRENT: the editor did not end within 5 s"
  local got
  # Joined, in case the line wrapped at the edge.
  got=$(tm capture-pane -p -J -t "$CURRENT" | grep -o 'EXIT=[0-9]*' | tail -n 1)
  [[ $got == "EXIT=$code" ]] || fail "$CURRENT: ended with $got, expected EXIT=$code"
  pass "$CURRENT: the editor ended with exit code $code"
}

# What the editor must leave behind however it ends: the main screen, a
# visible cursor, no mouse reports or keypad mode, and the terminal settings
# it found.
expect_terminal_restored() {
  local flags
  flags=$(pane_format \
    'alt=#{alternate_on} cursor=#{cursor_flag} mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag} keypad=#{keypad_flag}')
  [[ $flags == *"alt=0"* ]] || fail "$CURRENT: the pane is still on the alternate screen ($flags)"
  [[ $flags == *"cursor=1"* ]] || fail "$CURRENT: the cursor is hidden ($flags)"
  [[ $flags == *"mouse=0000"* ]] || fail "$CURRENT: mouse reporting is still on ($flags)"
  [[ $flags == *"keypad=0"* ]] || fail "$CURRENT: application keypad mode is still on ($flags)"
  pass "$CURRENT: main screen, cursor visible, mouse and keypad modes off"

  local dir after
  dir=$(editor_dir)
  [[ -s $dir/stty-after.txt ]] || fail "$CURRENT: no stty output after the editor ended"
  after=$(<"$dir/stty-after.txt")
  local flag
  for flag in icanon echo isig; do
    [[ $after =~ (^|[[:space:]])$flag([[:space:]]|$) ]] ||
      fail "$CURRENT: stty after exit lacks \"$flag\": not cooked mode"
  done
  diff -u "$dir/stty-before.txt" "$dir/stty-after.txt" >&2 ||
    fail "$CURRENT: the terminal settings after exit differ from those before start"
  pass "$CURRENT: the terminal is back in cooked mode with the settings it had before"
}

# Each mode the editor turns on (first column) it turns off again (second)
# after the last time it turned it on; the third says what the mode is.
# tmux keeps no state for some of them, so the recorded bytes are read.
MODE_PAIRS=(
  $'\e[?1049h' $'\e[?1049l' "the alternate screen"
  $'\e[?1035l' $'\e[?1035h' "xterm's own NumLock handling off (1035)"
  $'\e[>4;2m' $'\e[>4;0m' "modifyOtherKeys"
  $'\e[?2004h' $'\e[?2004l' "bracketed paste"
)
expect_modes_given_back() {
  local out i on off
  out=$(<"$(editor_dir)/output.bin")
  for ((i = 0; i < ${#MODE_PAIRS[@]}; i += 3)); do
    on=${MODE_PAIRS[i]} off=${MODE_PAIRS[i + 1]}
    [[ $out == *"$on"* ]] || fail "$CURRENT: the editor did not turn on ${MODE_PAIRS[i + 2]}"
    [[ $out == *"$on"*"$off"* && ${out##*"$on"} == *"$off"* ]] ||
      fail "$CURRENT: ${MODE_PAIRS[i + 2]} was not turned back at the end"
  done
  pass "$CURRENT: every mode turned on at start is turned back at the end"
}

# --- The command-line answers, outside any terminal.
# The first line of the answer must match the glob `first`.
check_option() {
  local option=$1 first=$2 out code=0
  out=$("$CORVANE" "$option" </dev/null 2>&1) || code=$?
  [[ $code -eq 0 ]] || fail "corvane $option exited with $code"
  # shellcheck disable=SC2053  # `first` is a pattern
  [[ ${out%%$'\n'*} == $first ]] || fail "corvane $option printed \"${out%%$'\n'*}\", expected $first"
  [[ $out != *$'\e'* ]] || fail "corvane $option wrote escape bytes"
  pass "corvane $option answers with exit code 0 and plain text"
}
check_option --help 'Usage: corvane*'
check_option --version 'corvane [0-9]*.[0-9]*'
# Every place the version shows says the same: --version here, the Version
# box of the Help menu below.
VERSION=$("$CORVANE" --version </dev/null)
VERSION=${VERSION#corvane }
# A word that looks like an option but is none is refused with the usage
# text, wherever it stands before "--".
check_refused() {
  local out code=0
  out=$("$CORVANE" "$@" </dev/null 2>&1 >/dev/null) || code=$?
  [[ $code -eq 2 ]] || fail "corvane $* exited with $code, expected 2: ${out%%$'\n'*}"
  [[ $out == *"Usage: corvane"* ]] || fail "corvane $* did not show the usage text on stderr"
  [[ $out != *$'\e'* ]] || fail "corvane $* wrote escape bytes"
  pass "corvane $* is refused with the usage text and exit code 2"
}
check_refused -x
check_refused --frobnicate
check_refused notes -x

# --- A plain start and Alt-F4.
RECORD=1 start_editor plain
expect_statusbar
tm send-keys -t "$CURRENT" M-F4
expect_exit 0
expect_terminal_restored
expect_modes_given_back

# --- After "--" a name that starts with "-" is a card name like any other.
start_editor dashes -- -x
expect_statusbar
wait_for_text '"-X"' 5 0 || fail "dashes: the statusbar does not name the card -X"
tm send-keys -t "$CURRENT" -l "Dash"
tm send-keys -t "$CURRENT" F2
deadline=$(($(now_us) + 5000000))
while [[ ! -s $(editor_dir)/-x ]] && (($(now_us) < deadline)); do sleep 0.05; done
[[ $(head -n 1 -- "$(editor_dir)/-x" 2>/dev/null) == Dash ]] ||
  fail "dashes: F2 did not write the card to the file -x"
pass "dashes: \"corvane -- -x\" edits and saves the card -x"
tm send-keys -t "$CURRENT" M-F4
expect_exit 0

# --- A terminal without colours (terminfo colors -1) gets monochrome
# attributes, no colour SGR.
EDITOR_ENV=(-u NO_COLOR TERM=vt100)
RECORD=1 start_editor mono
EDITOR_ENV=()
expect_statusbar
tm send-keys -t "$CURRENT" M-F4
expect_exit 0
colour_sgr=$'\e\\[[0-9;]*;(3|4|9|10)[0-7]m'
[[ $(<"$(editor_dir)/output.bin") =~ $colour_sgr ]] &&
  fail "mono: TERM=vt100 got colours: ${BASH_REMATCH[0]@Q}"
pass "mono: TERM=vt100 is drawn without colours"

# --- Too small a terminal takes no keys but Alt-F4, which waits until the
# page can be shown again.
start_editor small
expect_statusbar
tm send-keys -t "$CURRENT" -l "Kept"
wait_for_text "Kept" 5 1 || fail "small: the typed text is not on the card"
tm resize-window -t "$CURRENT" -x 60 -y 20
wait_for_text "Corvane needs 80 x 25" 5 || fail "small: a 60 x 20 terminal does not say it is too small"
tm send-keys -t "$CURRENT" -l "Lost"
tm send-keys -t "$CURRENT" Escape
sleep 0.5
tm resize-window -t "$CURRENT" -x 80 -y 25
wait_for_text "Esc:Menu" 5 0 || fail "small: the page did not come back at 80 x 25"
sleep 0.3
[[ $(pane) != *"Lost"* && $(pane) != *"Reread From Disk"* ]] ||
  fail "small: keys typed while the terminal was too small reached the editor"
pass "small: keys typed while the terminal is too small are not taken"
tm resize-window -t "$CURRENT" -x 60 -y 20
wait_for_text "Corvane needs 80 x 25" 5 || fail "small: the terminal is not too small again"
tm send-keys -t "$CURRENT" M-F4
sleep 0.5
[[ $(pane) == *"Corvane needs 80 x 25"* ]] || fail "small: Alt-F4 acted while the page could not be shown"
tm resize-window -t "$CURRENT" -x 80 -y 25
wait_for_text "Save changes?" 5 || fail "small: Alt-F4 typed while too small did not ask about the changes"
pass "small: Alt-F4 typed while too small asks about the changes once the page is back"
tm send-keys -t "$CURRENT" n
expect_exit 0

# --- A name with an extension: the message, then the editor as usual.
start_editor extension a.b
wait_for_text "To avoid confusion with file extensions" 5 ||
  fail "extension: no message about file extensions for \"a.b\""
pass "extension: \"corvane a.b\" explains that Homecards have no extension"
tm send-keys -t "$CURRENT" Enter
wait_for_no_text "To avoid confusion with file extensions" 5 ||
  fail "extension: Enter did not close the message"
pass "extension: Enter closes the message"
expect_statusbar
tm send-keys -t "$CURRENT" M-F4
expect_exit 0

# --- A name with a directory part.
start_editor directory x/y
wait_for_text "You must name a file in the current directory" 5 ||
  fail "directory: no message about the current directory for \"x/y\""
pass "directory: \"corvane x/y\" asks for a file in the current directory"

# --- Editing a new card: typing, Enter, Backspace, Del and F2 reach the
# screen and the file.
start_editor editing notes
expect_statusbar
tm send-keys -t "$CURRENT" -l "Hello wide world"
tm send-keys -t "$CURRENT" Enter
tm send-keys -t "$CURRENT" -l "Second linee"
tm send-keys -t "$CURRENT" BSpace Home Home DC
wait_for_text "econd line" 5 2 || fail "editing: row 2 does not show the edited second line"
row1=$(pane | sed -n 2p)
[[ $row1 == "Hello wide world"* ]] || fail "editing: row 1 shows \"$row1\""
wait_for_text "*" 5 0 || fail "editing: the statusbar shows no changed mark"
pass "editing: typed text, Enter, Backspace and Del are on screen, the card marked changed"
tm send-keys -t "$CURRENT" F2
deadline=$(($(now_us) + 5000000))
while [[ ! -s $(editor_dir)/notes ]] && (($(now_us) < deadline)); do sleep 0.05; done
{ printf 'Hello wide world\necond line\n'; for _ in $(seq 48); do printf '\n'; done; } >"$SCRATCH/expected-notes"
cmp -s "$SCRATCH/expected-notes" "$(editor_dir)/notes" ||
  fail "editing: the saved file is not the two lines and 48 empty ones: $(od -c "$(editor_dir)/notes" | head -3)"
pass "editing: F2 wrote the card as 50 lines"
wait_for_no_text "*" 5 || true
tm send-keys -t "$CURRENT" M-F4
expect_exit 0

# --- The menus: Esc opens the menu used last, Alt and a title letter opens
# that menu, Right and Left move between menus, a click on a title opens it
# and a click on an item chooses it.
start_editor menus
expect_statusbar
tm send-keys -t "$CURRENT" Escape
wait_for_text "Reread From Disk" 5 || fail "menus: Esc right after start did not open the File menu"
pass "menus: Esc opens the File menu at first"
tm send-keys -t "$CURRENT" Right
wait_for_text "Stream Mark" 5 || fail "menus: Right did not open the Edit menu"
tm send-keys -t "$CURRENT" Left Left
wait_for_text "Open Help" 5 || fail "menus: Left from File did not open the Help menu"
pass "menus: Right and Left move between the menus, File wraps to Help"
tm send-keys -t "$CURRENT" Escape
wait_for_no_text "Open Help" 5 || fail "menus: Esc did not close the Help menu"
tm send-keys -t "$CURRENT" M-o
wait_for_text "Save Configuration File" 5 || fail "menus: Alt-O did not open the Options menu"
pass "menus: Alt-O opens the Options menu"
tm send-keys -t "$CURRENT" Escape
wait_for_no_text "Save Configuration File" 5 || fail "menus: Esc did not close the Options menu"
tm send-keys -t "$CURRENT" Escape
wait_for_text "Save Configuration File" 5 || fail "menus: Esc did not reopen the menu used last"
pass "menus: Esc in the editor opens the menu used last"
# The mouse: SGR reports through tmux, a press and a release.
mouse_click() { tm send-keys -t "$CURRENT" -l $'\e'"[<0;$1;$2M"$'\e'"[<0;$1;$2m"; }
mouse_click 76 1  # the Help title (cells are counted from 1)
wait_for_text "Retrace Help" 5 || fail "menus: a click on the Help title did not open it"
pass "menus: a click on a title opens its menu"
mouse_click 60 6  # Version, on row 5
mouse_click 60 6
wait_for_text "This is Version $VERSION of Corvane Author." 5 ||
  fail "menus: two clicks on Version did not choose it"
pass "menus: a click moves the bar to an item, a second chooses it"
tm send-keys -t "$CURRENT" Enter Escape
wait_for_no_text "Retrace Help" 5 || fail "menus: the Help menu did not close"
tm send-keys -t "$CURRENT" M-F4
expect_exit 0

# --- Help: F1 opens the contents from the help file beside the
# executable; Enter and a click follow references; PgDn, Home, Back and
# Alt-F1 retrace behave as the viewer's keys say.
start_editor help
expect_statusbar
tm send-keys -t "$CURRENT" F1
wait_for_text "Contents" 5 6 || fail "help: F1 did not open the contents"
wait_for_text "HELP" 5 4 || fail "help: the help box has no HELP label on its top edge"
pass "help: F1 in the editor opens the contents"
tm send-keys -t "$CURRENT" Enter
wait_for_text "Tour: your first project" 5 6 || fail "help: Enter did not follow the first reference"
pass "help: Enter follows the selected reference"
tm send-keys -t "$CURRENT" PageDown
wait_for_no_text "Tour: your first project" 5 6 || fail "help: PgDn did not page on"
tm send-keys -t "$CURRENT" Home
wait_for_text "Tour: your first project" 5 6 || fail "help: Home did not go back to the first line"
pass "help: PgDn and Home page through a topic"
tm send-keys -t "$CURRENT" b
wait_for_text "Contents" 5 6 || fail "help: B did not go back to the contents"
pass "help: B goes back"
mouse_click() { tm send-keys -t "$CURRENT" -l $'\e'"[<0;$1;$2M"$'\e'"[<0;$1;$2m"; }
mouse_click 42 15  # "Tour: cards and windows", page line 8 from column 32
wait_for_text "Tour: cards and windows" 5 6 || fail "help: a click on a reference did not follow it"
pass "help: a click follows a reference"
tm send-keys -t "$CURRENT" PageDown Escape
wait_for_no_text "HELP" 5 4 || fail "help: Esc did not close the viewer"
tm send-keys -t "$CURRENT" M-F1
wait_for_text "HELP" 5 4 || fail "help: Alt-F1 did not reopen help"
wait_for_no_text "Tour: cards and windows" 2 6 ||
  fail "help: Alt-F1 did not reopen the page where it was left"
pass "help: Alt-F1 reopens the last page where it was left"
tm send-keys -t "$CURRENT" Escape M-F4
expect_exit 0

# --- The example project: it opens, and its links are followed with the
# keypad, with the Alt alternatives and with the mouse; Alt-F4 writes the
# project file.
mkdir -p "$SCRATCH/example"
cp -R "$EXAMPLE_DIR/." "$SCRATCH/example/"
rm -f "$SCRATCH/example/TOUR.PRJ"
cp "$EXAMPLE_DIR/TOUR.LST" "$SCRATCH/example/"
start_editor example TOUR
wait_for_text "A tour of Corvane" 5 || fail "example: the Homecard TOUR is not shown"
wait_for_text "Build now?" 2 && tm send-keys -t "$CURRENT" n
pass "example: corvane TOUR shows the tour's Homecard"
tm send-keys -t "$CURRENT" KP2
tm send-keys -t "$CURRENT" KP3
wait_for_text "A Door link" 5 1 || fail "example: keypad 2 then keypad 3 did not follow the Door link"
pass "example: the keypad follows a link"
tm send-keys -t "$CURRENT" KP9
wait_for_text "A tour of Corvane" 5 1 || fail "example: keypad 9 did not go back up to the Homecard"
pass "example: keypad 9 goes up to the parent"
tm send-keys -t "$CURRENT" M-Down
tm send-keys -t "$CURRENT" M-PgDn
wait_for_text "A Note link" 5 1 || fail "example: Alt-Down then Alt-PgDn did not follow the Note link"
tm send-keys -t "$CURRENT" M-Left
wait_for_text "A tour of Corvane" 5 1 || fail "example: Alt-Left did not go back"
pass "example: the Alt alternatives follow a link and go back"
# The cursor is on the Note linkword again (row 7, from column 14): a click
# on it follows it.
mouse_click() { tm send-keys -t "$CURRENT" -l $'\e'"[<0;$1;$2M"$'\e'"[<0;$1;$2m"; }
mouse_click 17 8
wait_for_text "A Note link" 5 1 || fail "example: a click on the linkword under the cursor did not follow it"
pass "example: a click on the linkword under the cursor follows it"
tm send-keys -t "$CURRENT" M-F4
expect_exit 0
[[ -s $SCRATCH/example/TOUR.PRJ ]] || fail "example: Alt-F4 did not write TOUR.PRJ"
pass "example: Alt-F4 wrote TOUR.PRJ"

# --- A new user: a sentence in an empty editor, a Door link on one word,
# the Homecard named, the child opened and written in, back, saved, left;
# started again on the Homecard, everything is there.
start_editor newuser
expect_statusbar
tm send-keys -t "$CURRENT" -l "The lions sleep in the shade."
tm send-keys -t "$CURRENT" Home Right Right Right Right Right M-l
wait_for_text "Door" 5 || fail "newuser: Alt-L did not open the Link menu"
tm send-keys -t "$CURRENT" d
wait_for_text "Enter a filename for the Homecard" 5 || fail "newuser: no Homecard name asked"
tm send-keys -t "$CURRENT" -l "ZOO"
tm send-keys -t "$CURRENT" Enter
wait_for_text "Resize with Left/Right arrow keys" 5 || fail "newuser: no resize box"
tm send-keys -t "$CURRENT" Enter
wait_for_text "Jump now to the child card?" 5 || fail "newuser: no jump prompt"
tm send-keys -t "$CURRENT" Enter
wait_for_no_text "Jump now to the child card?" 5 || fail "newuser: the jump prompt stayed"
tm send-keys -t "$CURRENT" -l "Lions live in prides."
tm send-keys -t "$CURRENT" F2 M-PgUp
wait_for_text "The lions sleep in the shade." 5 1 || fail "newuser: keypad-9 alternative did not go back up"
tm send-keys -t "$CURRENT" F2 M-F4
expect_exit 0
dir=$(editor_dir)
[[ -s $dir/ZOO && -s $dir/ZOO_/D1/lions.000 && -s $dir/ZOO.LST && -s $dir/ZOO.PRJ ]] ||
  fail "newuser: the Homecard, the child, the list or the project file is missing"
pass "newuser: the link, its child, the list and the project file are on disk"
tm kill-session -t "$CURRENT"
tm new-session -d -s newuser2 -x 80 -y 25 "cd $(printf '%q' "$dir") && $(printf '%q' "$CORVANE") ZOO; sleep 60"
CURRENT=newuser2
wait_for_text "The lions sleep in the shade." 5 1 || fail "newuser: the Homecard is not shown again"
tm send-keys -t "$CURRENT" M-Down M-PgDn
wait_for_text "Lions live in prides." 5 1 || fail "newuser: the child card was not found again"
pass "newuser: started again on the Homecard, the link leads to the child as written"
tm send-keys -t "$CURRENT" M-F4

# --- SIGTERM gives the terminal back as well.
RECORD=1 start_editor sigterm
expect_statusbar
pid=$(<"$(editor_dir)/corvane.pid")
[[ $pid =~ ^[0-9]+$ ]] || fail "sigterm: no pid recorded for the editor"
kill -TERM "$pid"
expect_exit $((128 + 15))
expect_terminal_restored
expect_modes_given_back

# --- SIGUSR1, whose default would end the editor quietly, ends it as SIGTERM
# does: the terminal given back and the unsaved card copied.
RECORD=1 start_editor sigusr1
expect_statusbar
pid=$(<"$(editor_dir)/corvane.pid")
[[ $pid =~ ^[0-9]+$ ]] || fail "sigusr1: no pid recorded for the editor"
tm send-keys -t "$CURRENT" -l "Unsaved words"
wait_for_text "Unsaved words" 5 1 || fail "sigusr1: the typing is not shown"
kill -USR1 "$pid"
expect_exit $((128 + 10))
expect_terminal_restored
expect_modes_given_back
grep -rqs "Unsaved words" "$XDG_STATE_HOME/corvane/recovery" ||
  fail "sigusr1: no recovery copy holds the unsaved card"
pass "sigusr1: the unsaved card is in the recovery directory"

# --- So does a crash signal.
RECORD=1 start_editor sigquit
expect_statusbar
pid=$(<"$(editor_dir)/corvane.pid")
[[ $pid =~ ^[0-9]+$ ]] || fail "sigquit: no pid recorded for the editor"
kill -QUIT "$pid"
expect_exit $((128 + 3))
expect_terminal_restored
expect_modes_given_back

echo "e2e: $CHECKS checks passed"
