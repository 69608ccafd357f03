#!/usr/bin/env bash
# A split of a security with a lot, prices and a dividend, then the open-shares log and the price history
# showing the converted figures; a price entered in the price history; the lot deleted by a range delete.
. "$(dirname "$0")/lib.sh"

start_with_abc 12/01/26 12.5

# 100 shares at 10.00 and a dividend of 50.00 (0.5000 a share), not reinvested.
keys 1
wait_for "Activity"
keys 1
wait_for "Buy Shares"
type_all ABC Enter 01/10/25 Enter 100 Enter 10 Enter Enter Enter Enter
wait_for_re "Buy Shares +1"
keys Escape
wait_for "Activity"
keys 3
wait_for "Record Distribution"
type_all ABC Enter 06/01/26 Enter Enter 50 Enter Enter Enter
wait_for "Reinvest Distribution ?"
type_all N Enter
wait_for_re "Record Distribution +1"
keys Escape
wait_for "Activity"
keys Escape
wait_for "Main Menu"

# 2 for 1 from the security list.
keys 2
wait_for "Symbol: ABC   Alpha Beta Corp"
keys F6
wait_for "Stock Split"
type_all Enter 2 Enter 1 Enter  # the working date proposed
wait_for "Confirm Split"
keys Enter
wait_for "Symbol: ABC   Alpha Beta Corp"
expect "Shares :    200.0000" "the list does not show the split shares"

# The price history: the prices halved; a new price entered appears in it.
keys F7
wait_for "For Dates"
keys Enter
wait_for "Price History"
expect '$6.2500' "the price history does not show the split price"
keys Insert
wait_for "Price"
type_all 12/20/26 Enter 7 Enter
wait_for '$7.0000'
keys Escape
wait_for "Symbol: ABC   Alpha Beta Corp"
keys Escape
wait_for "Main Menu"

# The open-shares log: the lot as split; then deleted by a range delete.
keys 4
wait_for "Log Maintenance"
keys 1
keys Enter  # For Dates: ALL
wait_for "Current Price"
keys Enter  # the symbol proposed
wait_for '200.0000'
expect '$5.0000' "the log does not show the split lot's price"
keys F2
wait_for "Confirm Delete Range"
keys Enter
wait_for "Open Shares Log"
expect_gone '200.0000' "the range delete left the lot"
keys Escape
keys Escape
wait_for "Log Maintenance"
keys Escape
wait_for "Main Menu"
keys E
wait_exit
echo "split and logs: ok"
