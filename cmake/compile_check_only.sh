#!/bin/sh
# A compiler launcher that checks a source (parsing, templates, diagnostics) without generating
# code, and leaves the empty object file the build waits for. The dependency file is still
# written, so the check runs again when a header it reads changes.
out=
previous=
for argument in "$@"; do
  if [ "$previous" = -o ]; then out=$argument; fi
  previous=$argument
done
"$@" -fsyntax-only && : >"$out"
