#!/usr/bin/env bash
# Installs what the named groups of tools/dependencies.txt need and the
# machine lacks, with apt-get: directly as root, through sudo otherwise.
# Prints nothing when everything is present. Where apt-get cannot be used
# (another system, no sudo, or TKCELL_INSTALL=no) it lists everything missing
# at once and exits 1.
#   tools/dependencies.sh GROUP...        e.g.  build test report
#   tools/dependencies.sh --list GROUP... the packages of the groups
set -euo pipefail
list="$(cd "$(dirname "$0")" && pwd)/dependencies.txt"

only_list=no
if [ "${1:-}" = --list ]; then only_list=yes; shift; fi
[ $# -gt 0 ] || { echo "usage: $0 [--list] GROUP..." >&2; exit 2; }

wanted() {
  local g
  for g in "${groups[@]}"; do [ "$g" = "$1" ] && return 0; done
  return 1
}

# present KIND:WHAT
present() {
  local kind=${1%%:*} what=${1#*:}
  case $kind in
    command) command -v "$what" >/dev/null 2>&1 ;;
    file) [ -e "$what" ] ;;
    glob) compgen -G "$what" >/dev/null ;;
    python) [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import $what" 2>/dev/null ;;
    *) echo "$list: unknown check '$1'" >&2; exit 2 ;;
  esac
}

groups=("$@")
packages=()
reasons=()
while read -r group package check purpose; do
  case $group in '' | '#'*) continue ;; esac
  wanted "$group" || continue
  if [ "$only_list" = yes ]; then
    packages+=("$package")
  elif ! present "$check"; then
    packages+=("$package")
    reasons+=("  $package ($group): $purpose")
  fi
done <"$list"

if [ "$only_list" = yes ]; then
  echo "${packages[*]}"
  exit 0
fi
[ ${#packages[@]} -gt 0 ] || exit 0

say_missing() {
  echo "tkcell needs these Debian packages, which this machine lacks:" >&2
  printf '%s\n' "${reasons[@]}" >&2
}

run_as_root=()
if [ "${TKCELL_INSTALL:-yes}" = no ] || ! command -v apt-get >/dev/null 2>&1; then
  say_missing
  echo "Install them (or your system's equivalents), then run the command again." >&2
  exit 1
elif [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    say_missing
    echo "Install them as root: apt-get install ${packages[*]}" >&2
    exit 1
  fi
  run_as_root=(sudo)
fi

say_missing
echo "Installing them with ${run_as_root[*]:-}${run_as_root[*]:+ }apt-get ..." >&2
export DEBIAN_FRONTEND=noninteractive
# A machine whose package lists were never fetched knows no package.
if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
  "${run_as_root[@]}" apt-get update </dev/null
fi
if ! "${run_as_root[@]}" apt-get install -y --no-install-recommends "${packages[@]}" </dev/null; then
  # Lists older than the mirror name files it no longer has: fetch them once.
  "${run_as_root[@]}" apt-get update </dev/null
  "${run_as_root[@]}" apt-get install -y --no-install-recommends "${packages[@]}" </dev/null
fi
