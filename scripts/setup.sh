#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the test tools need, where missing.
# With --fuzz also what the fuzz build needs: clang and its libFuzzer runtime.
set -euo pipefail
fuzz=0
for arg in "$@"; do
  case "$arg" in
    --fuzz) fuzz=1 ;;
    *) echo "usage: setup.sh [--fuzz]" >&2; exit 2 ;;
  esac
done
packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev
          zlib1g-dev libexpat1-dev nettle-dev libpng-dev libfontconfig-dev libfreetype-dev
          fonts-dejavu-core locales unzip zip libxml2-utils python3 python3-olefile
          python3-docx pandoc)
# Debian 12's clang is clang 14; libclang-rt-14-dev holds libclang_rt.fuzzer*.a.
if [ "$fuzz" -eq 1 ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q "${missing[@]}"
fi
# The number-text tests run under a German locale; generate it where it is missing.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  $sudo_cmd localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: could not generate de_DE.UTF-8" >&2
fi
