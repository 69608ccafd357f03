#!/usr/bin/env bash
# F10 hands the terminal to the user's shell and the menu comes back on the same item after `exit`; a backup
# command set in the Global Settings copies the closed files into a folder; colours chosen with F2 show in
# the windows opened afterwards.
. "$(dirname "$0")/lib.sh"

SHELL=/bin/sh PS1='qsh> ' start_program
wait_for "Hit Any Key to Begin"
keys Enter
wait_for "Main Menu"

keys Down  # on "2) Security"
keys F10
wait_for 'qsh>'
keys -l "echo inside-the-\$((40+2))"
keys Enter
wait_for "inside-the-42"
expect_gone "Main Menu" "the menu stayed on the screen in the shell"
keys -l exit
keys Enter
wait_for "Main Menu"
keys Enter  # the item the menu was on
wait_for "Security Table"
keys Escape
wait_for "Main Menu"

# The backup command: the eighth field of the form, after the holding period, the choices and the interval.
keys 6
wait_for "Global Settings"
for _ in 1 2 3 4 5 6 7; do keys Enter; done
keys -l "mkdir -p bk && cp *.DAT bk/"
keys C-j
wait_for "Main Menu"
keys F2
wait_for "Execute Backup Command"
wait_for "Backup Command: mkdir -p bk && cp *.DAT bk/"
keys Y
wait_for "Main Menu"
for f in SECURITY.DAT OPEN.DAT SETTINGS.DAT; do
  [ -f "$E2E_DIR/bk/$f" ] || fail "the backup did not copy $f"
done
cmp -s "$E2E_DIR/SETTINGS.DAT" "$E2E_DIR/bk/SETTINGS.DAT" || fail "the copied settings differ"
grep -qF "mkdir -p bk" "$E2E_DIR/SETTINGS.DAT" || fail "the backup command was not saved"

# Colours: F2 in the form, ENTER on Security / FORMS, the foreground one to the right (blue to green), then
# accept everything; the form opened again keeps its own colours, a security form shows the new ones.
keys 6
wait_for "Global Settings"
keys F2
wait_for "Select Screen Colors"
keys Enter
wait_for "Pick Foreground and Background Colors"
keys Right
keys Enter
keys Enter
keys Y
wait_for "Select Screen Colors"
keys C-j
sleep 0.3
keys 'C-]'
wait_for "Main Menu"
od -An -tu1 -j85 -N2 "$E2E_DIR/SETTINGS.DAT" | grep -qE '^ *2 +7$' || fail "the colours were not written"
keys 2
wait_for "Security Table"
keys Insert
wait_for "Add Security"
# The form's title row starts in green (the foreground chosen; it was blue before).
tm capture-pane -e -p -t main | grep -F "Add Security" | grep -qF $'\e[32m' || fail "the security form is not in green"
keys 'C-]'
keys Escape
wait_for "Main Menu"
keys E
wait_exit
