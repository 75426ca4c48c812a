#!/usr/bin/env bash
# Runs shellcheck on every shell script of the repository: the *.sh files and
# the files whose first line runs them with bash or sh (such as .ci/run). A
# script that sources another is checked with it (-x), from the root.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  case "$file" in
    *.sh) scripts+=("$file") ;;
    *) head -n 1 "$file" | grep -qaE '^#!(/usr)?/bin/(env )?(ba)?sh\b' && scripts+=("$file") ;;
  esac
done < <(git ls-files -z --cached --others --exclude-standard)
echo "shellcheck: ${#scripts[@]} scripts"
shellcheck -x "${scripts[@]}"
