#!/usr/bin/env bash
# Schedules B & D of 2022 printed to one file from the Reports menu, on a folder filled by an import: a stock
# sold short and long term with a gain and a loss, a fund's dividends and capital-gain distributions, and an
# IRA account that counts in neither. Compared with its golden text (today's date put in where it prints).
. "$(dirname "$0")/lib.sh"

cat > "$E2E_DIR/start.csv" <<'CSV'
kind,symbol,date,shares,price,amount,commission,name,type,method,broker,ira,distribution_type
broker,,,,,,,Big Broker Inc,,,,,
security,ABC,,,,,,Alpha Beta Corp,S,FIFO,Big Broker Inc,N,
security,FND,,,,,,Growth Fund,GRSF,FIFO,Big Broker Inc,N,
security,IRA,,,,,,Retirement Stock,S,FIFO,Big Broker Inc,Y,
buy,ABC,2020-01-10,100,10,,10,,,,,,
buy,ABC,2022-03-01,100,12,,12,,,,,,
buy,FND,2021-01-04,200,20,,,,,,,,
buy,IRA,2021-01-04,50,30,,,,,,,,
sell,ABC,2022-06-15,150,15,,20,,,,,,
sell,ABC,2022-12-30,30,9.50,,5,,,,,,
sell,IRA,2022-05-02,50,40,,,,,,,,
distribution,FND,2022-03-31,,,100.40,,,,,,,DIV
distribution,FND,2022-06-30,,,50.30,,,,,,,DIV
distribution,FND,2022-12-31,,,20.25,,,,,,,LTCG
distribution,FND,2023-01-01,,,99.00,,,,,,,DIV
distribution,IRA,2022-03-31,,,12.00,,,,,,,DIV
CSV
"$QUORIX_BIN" import "$E2E_DIR/start.csv" --data "$E2E_DIR" > /dev/null || fail "the import failed"

start_program
wait_for "Hit Any Key to Begin"
keys x
wait_for "Main Menu"

# Reports, "4) Schedules B & D (Tax Form)": the tax year 2022, to the file TAX.TXT.
keys 3
wait_for "Reports"
keys 4
wait_for "Enter Tax Year"
type_all 2022 Enter
keys Right  # Print to: FILE
keys Enter
wait_for "Filename"
type_all TAX.TXT Enter
for _ in $(seq 1 100); do grep -q "Part III" "$E2E_DIR/TAX.TXT" 2>/dev/null && break; sleep 0.1; done
sleep 0.3
keys Escape
wait_for "Main Menu"
keys E
wait_exit

golden="$(dirname "$0")/golden/tax_forms.txt"
sed "s|@TODAY@|$(date +%m/%d/%y)|" "$golden" > "$E2E_DIR/expected.txt" 2>/dev/null || : > "$E2E_DIR/expected.txt"
if ! cmp -s "$E2E_DIR/expected.txt" "$E2E_DIR/TAX.TXT"; then
  diff <(tr -d '\r' < "$E2E_DIR/expected.txt") <(tr -d '\r' < "$E2E_DIR/TAX.TXT") >&2 || true
  [ -n "${QUORIX_BLESS:-}" ] && sed "s|$(date +%m/%d/%y)|@TODAY@|" "$E2E_DIR/TAX.TXT" > "$golden"
  fail "the schedules differ from $golden"
fi
echo "tax forms: ok"
