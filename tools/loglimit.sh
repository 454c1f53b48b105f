#!/usr/bin/env bash
# Prints the log's limit in bytes as the game works it out from a setting of
# BRIMSTACK_LOG_LIMIT (engine/LogManager.cpp):
#
#   bash tools/loglimit.sh [SETTING]
#
# A whole number of decimal digits with at most one suffix K, M or G (powers of 1024),
# up to 2^64 - 1 bytes; 0 means no limit. "off" switches the log off and prints off. No
# setting, an empty one or anything else (a sign, blanks, a lower-case suffix, more than
# 64 bits) gives the default, 64M.
# The sums are done on strings of digits: bash's integers end at 2^63 - 1, below sizes
# the game accepts, such as 17179869183G.
set -euo pipefail
LC_ALL=C  # digits compare as bytes

readonly default=67108864              # 64M
readonly largest=18446744073709551615  # 2^64 - 1

# Digits times a small factor, as digits.
times() {
  local digits=$1 factor=$2 out="" carry=0 i d
  for ((i = ${#digits} - 1; i >= 0; i--)); do
    d=$((${digits:i:1} * factor + carry))
    out=$((d % 10))$out
    carry=$((d / 10))
  done
  while [ "$carry" -gt 0 ]; do
    out=$((carry % 10))$out
    carry=$((carry / 10))
  done
  printf '%s' "$out"
}

# Whether digits a stand for more than digits b (neither with leading zeros).
more() {
  if [ ${#1} -ne ${#2} ]; then
    [ ${#1} -gt ${#2} ]
  else
    [[ "$1" > "$2" ]]
  fi
}

setting=${1-}
if [ "$setting" = off ]; then
  echo off
  exit 0
fi
if [[ ! "$setting" =~ ^0*([0-9]+)([KMG]?)$ ]]; then
  echo "$default"
  exit 0
fi
bytes=${BASH_REMATCH[1]}
case ${BASH_REMATCH[2]} in
  K) bytes=$(times "$bytes" 1024) ;;
  M) bytes=$(times "$(times "$bytes" 1024)" 1024) ;;
  G) bytes=$(times "$(times "$(times "$bytes" 1024)" 1024)" 1024) ;;
esac
if more "$bytes" "$largest"; then
  echo "$default"
else
  echo "$bytes"
fi
