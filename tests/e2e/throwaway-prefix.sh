#!/bin/sh
# Runs one test of e2e_tests.exe in a Wine prefix made for it and thrown away afterwards. It is for the
# steps that restart Windows: under Wine a restart ends every process of the prefix, and the test run
# that asked for it must not be one of them.
#   throwaway-prefix.sh DIR E2E_TESTS_EXE TEST_NAME [PHASES]
# The test runs once per phase (default: "run after"): phase "run", in which ExitWindowsEx is traced,
# and phase "after", once every process of the prefix was ended. (Starting a prefix again runs its
# RunOnce entries, so a test that leaves some has no phase "after".) Each phase leaves DIR/<phase>.result; DIR/wine.log keeps what the
# processes wrote (with the trace), and DIR/finished marks the end. The prefix itself is removed. Every
# step has a time limit, so the script ends even when nobody waits for it.
dir=$1 exe=$2 test=$3 phases=${4:-run after}
rm -rf "$dir"
mkdir -p "$dir"
exec </dev/null >"$dir/wine.log" 2>&1
export WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" TARVIK_THROWAWAY_DIR="$dir"
echo "== making the prefix"
timeout 100 wineboot -i
timeout 30 wineserver -w
# Only this call is traced when a program runs with WINEDEBUG=+relay.
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /d user32.ExitWindowsEx /f
for phase in $phases; do
  echo "== phase $phase"
  TARVIK_THROWAWAY_PHASE=$phase timeout 90 wine "$exe" --gtest_filter="$test"
  echo "== phase $phase ended: $?"
  wineserver -k
  timeout 30 wineserver -w
done
rm -rf "$dir/prefix"
echo done >"$dir/finished"
