# Sourced by the tests that run the Windows programs under Wine (tests/e2e/wine_test.sh,
# tests/kit/builds_test.sh): the private prefix they share, made once outside the clone
# (DEMO_WINE_PREFIX), one test at a time (ctest's wine-prefix lock). The caller has fail.
wine=/usr/lib/wine/wine64
export WINEPREFIX=${DEMO_WINE_PREFIX:-$HOME/.cache/demo/win64/wine-$("$wine" --version | sed 's/^wine-//; s/ .*//')}
export WINEDEBUG=-all
# A crash ends the program instead of waiting in the debugger; no sound drivers to probe (the
# machine has no card: the show plays silent, as natively without a device).
export WINEDLLOVERRIDES="winedbg.exe=d;winealsa.drv,winepulse.drv=d;mscoree,mshtml="

# stop_wine: every process of the prefix ends, the test's or not.
stop_wine() { WINEPREFIX=$WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Made in a folder of its own and moved into place whole: about 15 s and 700 MB, once.
  rm -rf "$WINEPREFIX.new"
  WINEPREFIX=$WINEPREFIX.new "$wine" wineboot --init >/dev/null 2>&1 ||
    fail "wineboot could not make a prefix"
  WINEPREFIX=$WINEPREFIX.new /usr/lib/wine/wineserver -w
  mv "$WINEPREFIX.new" "$WINEPREFIX"
fi
