# Helpers for driving the real program in a tmux pane of 80 x 25. Each script gets its own tmux server and
# its own empty data folder; both are removed on exit.
set -euo pipefail

QUORIX_BIN=${QUORIX_BIN:?the path of the quorix binary}
E2E_DIR=$(mktemp -d /tmp/quorix-e2e.XXXXXX)
E2E_SOCKET="quorix-e2e-$$"

tm() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen_text >&2 || true
  exit 1
}

# Starts the program in the data folder; its exit status is written to $E2E_DIR/exit.status.
# A program started again replaces the session that ran it before.
start_program() {
  tm kill-server 2>/dev/null || true
  rm -f "$E2E_DIR/exit.status"
  for _ in 1 2 3 4 5; do
    tm new-session -d -s main -x 80 -y 25 \
      "cd '$E2E_DIR' && TERM=tmux-256color '$QUORIX_BIN'; echo \$? > '$E2E_DIR/exit.status'; sleep 60" 2>/dev/null && break
    sleep 0.2  # the old server may still be going away
  done
  tm set -s escape-time 0
}

screen_text() { tm capture-pane -p -t main; }

# Waits until the screen shows the text (a fixed string), up to 10 seconds.
wait_for() { expect "$1" "the screen never showed: $1"; }

# The same for an extended regular expression.
wait_for_re() {
  for _ in $(seq 1 100); do
    if screen_text | grep -qE -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

# Waits up to 10 seconds for the screen to show the text; fails with the message if it never does.
# Checks after an action poll, because the screen may still show the state before it.
expect() {
  for _ in $(seq 1 100); do
    if screen_text | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "$2"
}

# Waits up to 10 seconds for the text to leave the screen; fails with the message if it stays.
expect_gone() {
  for _ in $(seq 1 100); do
    if ! screen_text | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "$2"
}

# The screen row (1..25) as text.
row() { screen_text | sed -n "${1}p"; }

keys() {
  tm send-keys -t main "$@"
  sleep 0.3
}

wait_exit() {
  for _ in $(seq 1 100); do
    [ -f "$E2E_DIR/exit.status" ] && return 0
    sleep 0.1
  done
  fail "the program did not end"
}

# Types each argument: the names of keys (Enter, Escape, C-j, F2 ...) as keys, anything else as text.
type_all() {
  for k in "$@"; do
    case "$k" in Enter | Escape | C-j | Insert | F[0-9] | F10) keys "$k" ;; *) keys -l "$k" ;; esac
  done
}

# From the title screen to the main menu with the broker "Big Broker Inc" and the FIFO stock ABC "Alpha Beta
# Corp" entered through their forms; the security's price is the arguments (date, price), or none.
start_with_abc() {
  start_program
  wait_for "Hit Any Key to Begin"
  keys x
  wait_for "Main Menu"
  keys 5
  keys Insert
  wait_for "Broker/Investment Company Information"
  keys -l "Big Broker Inc"
  keys C-j
  wait_for "Big Broker Inc"
  keys Escape
  wait_for "Main Menu"
  keys 2
  wait_for "Security Table"
  keys Insert
  wait_for "Add Security"
  type_all abc Enter "Alpha Beta Corp" Enter Big Enter Enter Enter s Enter Enter fifo Enter N Enter
  if [ $# -eq 2 ]; then type_all "$1" Enter "$2" Enter; else keys Enter; fi
  wait_for "Symbol: ABC   Alpha Beta Corp"
  keys Escape
  wait_for "Main Menu"
}
