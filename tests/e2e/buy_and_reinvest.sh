#!/usr/bin/env bash
# A purchase and a dividend reinvested through the activity menu, and the security list showing the new
# shares, average price and value.
. "$(dirname "$0")/lib.sh"

start_with_abc 12/01/26 12.5

# 100 shares at the proposed 12.5000 on the working date (the security form left its price date there).
keys 1
wait_for "Activity"
keys 1
wait_for "Buy Shares"
type_all ABC Enter Enter 100 Enter Enter Enter Enter Enter
wait_for_re "Buy Shares +1"  # counted: the form is ready for the next purchase
keys Escape
wait_for "Activity"

# A dividend of 100.00, reinvested at 12.5000: 8 more shares.
keys 3
wait_for "Record Distribution"
type_all ABC Enter Enter Enter 100 Enter Enter Enter
wait_for "Reinvest Distribution ?"
type_all Enter Enter
wait_for_re "Shares +: +8.0000"  # the purchase form proposes the shares of the amount
keys C-j
wait_for_re "Record Distribution +1"  # counted
keys Escape
wait_for "Activity"
keys Escape
wait_for "Main Menu"

keys 2
wait_for "Symbol: ABC   Alpha Beta Corp"
expect "Shares :    108.0000" "the list does not show 108 shares"
expect 'Avg Price:   $12.5000' "the list does not show the average price"
expect 'Value :     $1,350.00' "the list does not show the value"
keys Escape
keys E
wait_exit
echo "buy and reinvest: ok"
