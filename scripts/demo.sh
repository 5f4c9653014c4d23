#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the bundled sample: the
# sample DOCX imported into a host document, then that document's dump and its text.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" release
zvdocx="$root/build/tools/zvdocx"
out="$root/build/sample.host"
"$zvdocx" import "$root/samples/sample.docx" "$out"
"$zvdocx" dump "$out"
echo "== the main story's text"
"$zvdocx" dump --text "$out"
