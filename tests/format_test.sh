#!/bin/sh
# The code's layout: clang-format 14 with .clang-format reports nothing.
# Other versions lay some constructs out otherwise, so only 14 is asked.
# Usage: tests/format_test.sh <file>... (run from the source tree)
if ! command -v clang-format-14 >/dev/null 2>&1; then
    if [ "$CI" = true ]; then
        echo "clang-format-14 is required when CI=true"
        exit 1
    fi
    echo "clang-format-14 missing: skipped"
    exit 77
fi
[ $# -gt 0 ] || { echo "no files to check"; exit 1; }
exec clang-format-14 --style=file --dry-run --Werror "$@"
