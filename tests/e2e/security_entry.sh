#!/usr/bin/env bash
# A broker and a security entered through the forms, the security's price in the list, and all of it still
# there after the program is ended and started again.
. "$(dirname "$0")/lib.sh"

start_program
wait_for "Hit Any Key to Begin"
keys x
wait_for "Main Menu"

keys 5
keys Insert
wait_for "Broker/Investment Company Information"
keys -l "Big Broker Inc"
keys C-j  # CTRL-ENTER's fallback chord: Form Accept
wait_for "Big Broker Inc"
keys Escape
wait_for "Main Menu"

keys 2
wait_for "Security Table"
keys Insert
wait_for "Add Security"
for k in abc Enter "Alpha Beta Corp" Enter Big Enter Enter 123 Enter s Enter 4 Enter fifo Enter N Enter \
         12/01/26 Enter 12.5 Enter; do
  case "$k" in Enter) keys Enter ;; *) keys -l "$k" ;; esac
done
wait_for "Symbol: ABC   Alpha Beta Corp"
expect 'Price :   $12.5000 on 12/01/26' "the security's price is not shown"
keys Escape
wait_for "Main Menu"
keys E
wait_exit

start_program
wait_for "Hit Any Key to Begin"
keys x
keys 2
wait_for "Symbol: ABC   Alpha Beta Corp"
keys Escape
keys E
wait_exit
echo "security entry: ok"
