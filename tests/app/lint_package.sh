#!/usr/bin/env bash
# The Debian package as scripts/package builds it, from the build folder given: lintian finds no
# error in it, and its changelog's latest entry is the package's version.
# Usage: lint_package.sh BUILD_DIR     (exit status 77: cannot be checked here)
set -euo pipefail
build=${1:?usage: lint_package.sh BUILD_DIR}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed"
  exit 77
fi
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
if [ "$prefix" != /usr ]; then
  echo "this build installs below $prefix, the package below /usr: configure with" \
    "-DCMAKE_INSTALL_PREFIX=/usr (scripts/test and scripts/package do)"
  exit 77
fi
out=$(mktemp -d /tmp/kovcall-package.XXXXXX)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/kovcall_*.deb)
# Root is told that lintian is better run as another user; that is not about the package.
lintian --info "$deb" 2>&1 | grep -v 'running with root privileges' | tee "$out/lintian.txt" || true
status=0
if grep -q '^E:' "$out/lintian.txt"; then
  echo "lintian found errors in the package"
  status=1
fi
version=$(dpkg-deb -f "$deb" Version)
if ! head -n 1 "$source_dir/packaging/changelog" | grep -qF "kovcall ($version)"; then
  echo "packaging/changelog has no entry for version $version on top"
  status=1
fi
exit "$status"
