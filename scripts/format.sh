#!/bin/bash
# Formats every C and C++ source of the tree with .clang-format, in place.
#   scripts/format.sh           reformat the sources
#   scripts/format.sh --check   change nothing; list each source that differs
#                               from the style and exit 1 if any does
# The sources are the tracked *.c, *.cpp and *.h files, so that no build
# folder counts (a new file counts once it is added to git); outside a git
# checkout, the same files found below the top folder, leaving out the build
# folders (build, build-*) and hidden ones.
# Generated sources (*.in) and resource scripts (*.rc) are not C++ to it.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=clang-format-14
check=false
case "${1:-}" in
  "") ;;
  --check) check=true ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
if ! command -v "$formatter" >/dev/null; then
  echo "scripts/format.sh: $formatter not found (scripts/setup-debian.sh installs it)" >&2
  exit 2
fi

sources=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # A file deleted but not yet committed is no longer a source.
  while IFS= read -r -d '' file; do
    if [ -f "$file" ]; then sources+=("$file"); fi
  done < <(git ls-files -z -- '*.c' '*.cpp' '*.h')
else
  while IFS= read -r -d '' file; do sources+=("$file"); done \
    < <(find . \( -path ./build -o -path './build-*' -o -name '.?*' \) -prune -o -type f \
          \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -printf '%P\0' | sort -z)
fi
if [ ${#sources[@]} -eq 0 ]; then
  echo "scripts/format.sh: no sources found" >&2
  exit 2
fi

if ! $check; then
  printf '%s\0' "${sources[@]}" | xargs -0 -n 50 "$formatter" -i --style=file
  exit 0
fi

# One file at a time, so that the list names exactly the files that differ.
differ=()
for file in "${sources[@]}"; do
  if ! said=$("$formatter" --dry-run --Werror --style=file "$file" 2>&1); then
    if ! grep -q -- '-Wclang-format-violations' <<<"$said"; then
      # Not a difference of style: the formatter itself failed.
      printf '%s\n' "$said" >&2
      echo "scripts/format.sh: $formatter failed on $file" >&2
      exit 2
    fi
    differ+=("$file")
  fi
done
if [ ${#differ[@]} -gt 0 ]; then
  echo "Not in the tree's style (${#differ[@]} of ${#sources[@]} sources):" >&2
  printf '  %s\n' "${differ[@]}" >&2
  echo "Run scripts/format.sh to reformat them; $formatter --dry-run FILE shows why." >&2
  exit 1
fi
echo "All ${#sources[@]} sources are in the tree's style."
