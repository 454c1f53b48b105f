#!/usr/bin/env bash
# Installs whatever package of the README's list is missing: the first line
# "    sudo apt-get install -y ..." of README.md, under "Packages". It uses apt-get as root,
# and sudo otherwise (without asking for a password when there is no terminal to ask
# on). It says what it installs, and stops with one line where it cannot.
# Used by tools/play.sh, tools/test.sh and .ci/run.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

me=tools/packages.sh
packages=$(sed -n 's/^ *sudo apt-get install -y //p' README.md | head -n 1)
if [ -z "$packages" ]; then
  echo "$me: no package list (\"sudo apt-get install -y ...\") in README.md" >&2
  exit 1
fi
if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "$me: no dpkg-query or apt-get (not Debian?); install these by hand: $packages" >&2
  exit 1
fi

missing=()
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif ! command -v sudo >/dev/null 2>&1; then
  echo "$me: cannot install ${missing[*]}: not root and no sudo; install them by hand (README.md, Packages)" >&2
  exit 1
elif [ -t 0 ]; then
  as_root=(sudo)
elif sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "$me: cannot install ${missing[*]}: sudo needs a password and there is no terminal to ask on" >&2
  exit 1
fi

echo "installing the missing packages of README.md: ${missing[*]}"
# apt-get's progress goes nowhere; its errors still reach the terminal.
apt() { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@" >/dev/null; }
if ! { apt update -qq && apt install -y -qq "${missing[@]}"; }; then
  echo "$me: apt-get could not install ${missing[*]}" >&2
  exit 1
fi
