#!/usr/bin/env bash
# The marks as the drawing applies them, where no probe can show it (every
# probe passes): a wrong colour at one pixel fails with a line naming that
# pixel and its output, and a mark for an output the file lacks fails the
# file with the mark's line. Both files are the gradient of
# textured_quad.xml with a mark added.
# Usage: marks_drawn_test.sh <shader_draw> (from the project root)
set -u
draw=$1
example=examples/shaders/textured_quad.xml
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect_line() {  # file, wanted line (fixed text)
  local said passed=0
  said=$("$draw" "$1") && passed=1
  if [ "$passed" -eq 1 ] || ! grep -qF -- "$2" <<< "$said"; then
    echo "FAILED: no line \"$2\" in:"
    echo "$said"
    failures=$((failures + 1))
  fi
}

# Right at (3, 2), wrong in green at (6, 4).
sed 's|<root>|<root>\n  <!-- expect output color at 3 2 0.291667 0.3125 0.5 1 -->\n  <!-- expect output color at 6 4 0.541667 0.6 0.5 1 -->|' \
  "$example" > "$work/wrong_pixel.xml"
expect_line "$work/wrong_pixel.xml" \
  "wrong_pixel.xml GLSL31: got (0.541667, 0.5625, 0.5, 1) at (6, 4) of output 'color', expected (0.541667, 0.6, 0.5, 1)"
sed 's|<root>|<root>\n  <!-- expect output colour 1 1 1 1 -->|' "$example" > "$work/wrong_output.xml"
expect_line "$work/wrong_output.xml" "wrong_output.xml: line 4: the file has no pixel output 'colour'"
[ "$failures" -eq 0 ] && echo "the marks fail as they should"
