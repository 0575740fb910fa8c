#!/usr/bin/env bash
# What the Debian package carries besides the program, checked on the build tree the tests
# use: the control file's description, the manual page (installed, well formed, naming every
# option the program has) and the hardening that lintian looks for.
set -euo pipefail
root="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# The description as CPack hands it to the control file: one text, no list separators.
cat >"$work/description.cmake" <<CMAKE
include("$build/CPackConfig.cmake")
file(WRITE "$work/description.txt" "\${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
CMAKE
cmake -P "$work/description.cmake"
if grep -q '^;' "$work/description.txt"; then
  fail "the description holds list separators: $(cat "$work/description.txt")"
fi
[ "$(wc -l <"$work/description.txt")" -ge 3 ] || fail "the description is not the four lines written"

# The manual page, installed compressed where man finds it.
cmake --install "$build" --prefix "$work/usr" >/dev/null
page="$work/usr/share/man/man1/ambrel.1.gz"
if [ ! -f "$page" ]; then
  fail "no manual page at /usr/share/man/man1/ambrel.1.gz"
else
  gzip -t "$page" || fail "the manual page is not a whole gzip file"
  warnings="$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1 || true)"
  [ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
  text="$(zcat "$page" | groff -man -Tutf8 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')"
  help="$(QT_QPA_PLATFORM=offscreen "$build/ambrel" --help)"
  for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
    grep -qF -- "$option" <<<"$text" || fail "the manual page does not name $option"
  done
  for place in '.local/share/Ambrel' 'preferences.json' 'deep_link_debug.txt' 'inventory.db'; do
    grep -qF -- "$place" <<<"$text" || fail "the manual page does not say where $place is"
  done
fi
[ -f "$work/usr/share/lintian/overrides/ambrel" ] || fail "no lintian overrides installed"

# Symbols bound at start, in this build and in a release build alike; the checked C library
# functions in a release build.
readelf -d "$build/ambrel" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "the program is not linked with -z now"
# Its relative relocations packed into a small table that a start reads before main.
readelf -d "$build/ambrel" | grep -q '(RELR)' || fail "the program's relative relocations are not packed"
# libpq (with LDAP, GnuTLS and Kerberos behind it) is loaded with the first connection to a shop
# server and the workbook writer (with libcrypto) with the first export, not by every start.
for library in libpq libxlsxwriter libcrypto; do
  if readelf -d "$build/ambrel" | grep -q "NEEDED.*$library"; then fail "every start of the program loads $library"; fi
done
cmake -S "$root" -B "$work/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMBREL_BUILD_TESTS=OFF \
  -DAMBREL_BUILD_BENCH=OFF >/dev/null
grep -q -- '-D_FORTIFY_SOURCE=2' "$work/release/build.ninja" || fail "a release build is not fortified"
grep -q -- '-z,now' "$work/release/build.ninja" || fail "a release build is not linked with -z now"

if [ "$failures" -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "package files: all checks passed"
