# Shared by scripts/play and scripts/test. Source it; do not run it.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The package names of scripts/deps.txt, one a line.
wanted_packages() {
  local pkg
  while read -r pkg; do
    pkg="${pkg%%#*}"
    pkg="${pkg//[[:space:]]/}"
    [ -n "$pkg" ] && echo "$pkg"
  done <"$ROOT/scripts/deps.txt"
}

# Packages from scripts/deps.txt that dpkg does not report as installed, one
# a line; nothing at all when every one is there. One dpkg-query for all.
missing_packages() {
  local wanted installed pkg
  mapfile -t wanted < <(wanted_packages)
  [ "${#wanted[@]}" -gt 0 ] || return 0
  installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null |
    awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }')"
  for pkg in "${wanted[@]}"; do
    grep -qxF -- "${pkg%%:*}" <<<"$installed" || echo "$pkg"
  done
}

# Installs what is missing, and only then touches apt at all.
install_deps() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "Not a Debian system: install the packages of scripts/deps.txt (or their equivalents) yourself." >&2
    return 0
  fi
  local missing
  mapfile -t missing < <(missing_packages)
  [ "${#missing[@]}" -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "error: ${#missing[@]} Debian packages are missing and this user cannot install them (not root, no sudo):" >&2
      echo "  ${missing[*]}" >&2
      echo "Ask an administrator to run: apt-get install ${missing[*]}" >&2
      return 1
    fi
  fi
  echo "Installing missing packages: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs() {
  local n
  n="$(nproc 2>/dev/null || echo 2)"
  echo "${GRINHOUSE_JOBS:-$n}"
}
