# Sourced: one private wine prefix, prepared once and kept running for all
# tests (without a persistent server every test pays seconds of start-up),
# removed on exit. tkcell must see COMSPEC as the tests set it, not as the
# prefix's registry has it.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d /tmp/tkcell-wine-XXXXXX)
export WINEPREFIX
unset DISPLAY
wine_cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
wineserver -p
wineboot -i >/dev/null 2>&1
wine reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v COMSPEC /f >/dev/null 2>&1
