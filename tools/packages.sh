#!/usr/bin/env bash
# Installs whatever package of the README's lists is missing. Under "Packages" the
# README has two install lines, "    $(command -v sudo) apt-get install -y ...": the
# first for building and playing, the second for what testing and packaging add.
# "tools/packages.sh play" installs the first list, "tools/packages.sh" both. It uses
# apt-get as root, and sudo otherwise (without asking for a password when there is no
# terminal to ask on). It says what it installs, and stops with one line where it cannot.
# Used by tools/play.sh (play), tools/test.sh and .ci/run.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

me=tools/packages.sh
case ${1:-all} in
  play) lists=1 ;;
  all) lists=2 ;;
  *)
    echo "usage: $me [play]" >&2
    exit 2
    ;;
esac
# The install lines, with or without the sudo in front ($(...) is the README's text here).
# shellcheck disable=SC2016
packages=$(sed -n 's/^ *\(\$(command -v sudo) \|sudo \)\{0,1\}apt-get install -y //p' README.md | head -n "$lists")
packages=${packages//$'\n'/ }
if [ -z "$packages" ]; then
  echo "$me: no package list (\"apt-get install -y ...\") in README.md" >&2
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
