#!/usr/bin/env bash
# Two purchases and a FIFO sale of 150 shares over both lots, confirmed in the sale display, then the security
# list showing what is left.
. "$(dirname "$0")/lib.sh"

start_with_abc

keys 1
wait_for "Activity"
keys 1
wait_for "Buy Shares"
# 100 @ 10.00 commission 10.00, then 100 @ 12.00 commission 12.00.
type_all ABC Enter 01/10/25 Enter 100 Enter 10 Enter Enter 10 Enter Enter
wait_for_re "Buy Shares +1"
type_all ABC Enter 03/01/26 Enter 100 Enter 12 Enter Enter 12 Enter Enter
wait_for_re "Buy Shares +2"
keys Escape
wait_for "Activity"

keys 2
wait_for "Sell Shares"
type_all ABC Enter 12/15/26 Enter Enter 150 Enter 15 Enter Enter 20 Enter Enter
wait_for "Open Information for Shares Sold on 12/15/26"
expect '01/10/25     100.0000     $10.0000      $1,000.00       $10.00       $470.00' "the first lot's line"
expect '03/01/26      50.0000     $12.0000        $600.00       $12.00       $138.00' "the second lot's line"
keys Enter
wait_for "Confirm Sell Shares"
keys Enter
wait_for_re "Sell Shares +1"
keys Escape
wait_for "Activity"
keys Escape
wait_for "Main Menu"

keys 2
wait_for "Symbol: ABC   Alpha Beta Corp"
expect "Shares :     50.0000" "the list does not show 50 shares"
expect 'Avg Price:   $12.0000' "the list does not show the average price"
expect 'Value :       $750.00' "the list does not show the value at the sale price"
keys Escape
keys E
wait_exit
echo "fifo sale: ok"
