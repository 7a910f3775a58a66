# Sourced by every script that runs Windows programs under Wine. Sets $wine to
# Wine's 64-bit loader (the wine script around it warns on every start that no
# 32-bit Wine is installed, which a 64-bit program does not need) and
# $wineserver, and exports an environment that keeps Wine quiet and leaves no
# menu entries or file associations on the machine that runs it. A caller's
# own WINEDEBUG or WINEDLLOVERRIDES is kept.
wine=$(command -v /usr/lib/wine/wine64 || command -v wine64 || command -v wine)
wineserver=$(command -v /usr/lib/wine/wineserver || command -v wineserver)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
