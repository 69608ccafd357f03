#!/usr/bin/env bash
# First start in an empty folder: the files are created, the title screen waits for a key, the main menu
# opens and keeps ESC from ending the program, the activity menu shows its check mark, "E" ends cleanly.
. "$(dirname "$0")/lib.sh"

start_program
wait_for "Hit Any Key to Begin"
for f in SECURITY.DAT PRC_HST.DAT OPEN.DAT CLOSE.DAT DISTR.DAT BROKER.DAT SETTINGS.DAT; do
  [ -f "$E2E_DIR/$f" ] || fail "$f was not created"
done
[ "$(stat -c %s "$E2E_DIR/SETTINGS.DAT")" = 255 ] || fail "SETTINGS.DAT is not 255 bytes"

# A second copy in the same folder is refused and touches nothing.
tm new-window -d -t main "cd '$E2E_DIR' && TERM=tmux-256color '$QUORIX_BIN' 2>second.err; echo \$? > second.status; sleep 60"
for _ in $(seq 1 50); do [ -f "$E2E_DIR/second.status" ] && break; sleep 0.1; done
[ "$(cat "$E2E_DIR/second.status" 2>/dev/null)" = 1 ] || fail "a second copy started"
grep -q "already running in this folder" "$E2E_DIR/second.err" || fail "no clear message for a second copy"

keys F5  # any key, a function key too, goes on
wait_for "Main Menu"
expect "1) Activity" "no Activity item"
keys Escape
sleep 0.3
expect "Main Menu" "ESC left the main menu"
[ ! -f "$E2E_DIR/exit.status" ] || fail "ESC ended the program"

keys 1
wait_for "1) Buy Shares"
expect "√" "no check mark in front of the running item"
keys Escape
expect_gone "1) Buy Shares" "ESC did not leave the activity menu"

# The security list of an empty file shows the notice; INS opens the form, Ctrl-] (CTRL-ESC) rejects it.
keys 2
wait_for "Security Table"
wait_for "No Records"
keys Insert
wait_for "Add Security"
keys 'C-]'
expect_gone "Add Security" "CTRL-ESC did not leave the security form"
keys Escape
wait_for "Main Menu"

keys e  # key characters in either case
wait_exit
[ "$(cat "$E2E_DIR/exit.status")" = 0 ] || fail "exit status $(cat "$E2E_DIR/exit.status")"
[ -z "$(screen_text | tr -d ' \n')" ] || fail "the screen was not cleared at the end"
echo "first start: ok"
