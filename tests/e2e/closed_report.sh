#!/usr/bin/env bash
# Two purchases and a FIFO sale, then the closed detail report printed to a file from the Reports menu and
# compared with its golden text (today's date put in where the report prints it).
. "$(dirname "$0")/lib.sh"

start_with_abc

keys 1
wait_for "Activity"
keys 1
wait_for "Buy Shares"
type_all ABC Enter 01/10/2020 Enter 100 Enter 10 Enter Enter 10 Enter Enter
wait_for_re "Buy Shares +1"
type_all ABC Enter 03/01/2021 Enter 100 Enter 12 Enter Enter 12 Enter Enter
wait_for_re "Buy Shares +2"
keys Escape
wait_for "Activity"
keys 2
wait_for "Sell Shares"
type_all ABC Enter 06/15/2022 Enter Enter 150 Enter 15 Enter Enter 20 Enter Enter
wait_for "Open Information for Shares Sold on 06/15/22"
keys Enter
wait_for "Confirm Sell Shares"
keys Enter
wait_for_re "Sell Shares +1"
keys Escape
wait_for "Activity"
keys Escape
wait_for "Main Menu"

# Reports, "6) Activity Detail": all securities, all dates, to the file CLOSED.TXT, the closed-lot log only.
keys 3
wait_for "Reports"
keys 6
keys Enter  # For Securities: ALL
keys Enter  # For Dates: ALL
keys Right  # Print to: FILE
keys Enter
wait_for "Filename"
type_all CLOSED.TXT Enter
wait_for "Print Logs"
type_all C Enter
for _ in $(seq 1 100); do [ -s "$E2E_DIR/CLOSED.TXT" ] && break; sleep 0.1; done
[ -s "$E2E_DIR/CLOSED.TXT" ] || fail "the report file was not written"
keys Escape
wait_for "Main Menu"
keys E
wait_exit

golden="$(dirname "$0")/golden/closed_detail.txt"
sed "s|@TODAY@|$(date +%m/%d/%y)|" "$golden" > "$E2E_DIR/expected.txt"
if ! cmp -s "$E2E_DIR/expected.txt" "$E2E_DIR/CLOSED.TXT"; then
  diff <(tr -d '\r' < "$E2E_DIR/expected.txt") <(tr -d '\r' < "$E2E_DIR/CLOSED.TXT") >&2 || true
  [ -n "${QUORIX_BLESS:-}" ] && sed "s|$(date +%m/%d/%y)|@TODAY@|" "$E2E_DIR/CLOSED.TXT" > "$golden"
  fail "the report differs from $golden"
fi
echo "closed report: ok"
