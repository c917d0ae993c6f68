#!/usr/bin/env bash
# The translators' fuzz seeds (fuzz/corpus/shader_translate) reach the
# statements the HLSL family writes for an operand of &&, || or ?: that it
# may skip: at least ten seeds' HLSL9 texts hold such a temporary
# (_cond_N), and each form of those statements stands in some seed's text.
# A fuzz run starts from these seeds; without them its inputs seldom reach
# those statements at all.
# Usage: seed_reach_test.sh <zk-shader-tool> <project root>
set -u
tool=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each form, by what its text shows.
forms=(
  "if and else|^[[:space:]]*else$"
  "while (true)|while \(true\)"
  "a loop's first-pass bool|bool _cond_[0-9]+ = false;"
  "a declaration split name by name|^[[:space:]]*[a-z0-9]+ [A-Za-z_0-9]+ = _cond_[0-9]+;"
  "an index kept before a later operand|\[_cond_[0-9]+\]"
  "a for loop's initializer before the loop|for \(; "
)

reaching=0
texts="$work/all.hlsl"
: > "$texts"
for seed in "$root"/fuzz/corpus/shader_translate/*.xml; do
  name=$(basename "$seed" .xml)
  "$tool" -t HLSL9 -f -o "$work/" "$seed" > /dev/null
  text=$(cat "$work/HLSL9/$name.vertex" "$work/HLSL9/$name.pixel" 2> /dev/null)
  if grep -q "_cond_[0-9]" <<< "$text"; then
    reaching=$((reaching + 1))
    printf '%s\n' "$text" >> "$texts"
  fi
done

failures=0
echo "$reaching seeds reach the HLSL family's statements for skipped operands"
if [ "$reaching" -lt 10 ]; then
  echo "FAILED: fewer than ten seeds reach them"
  failures=$((failures + 1))
fi
for form in "${forms[@]}"; do
  if ! grep -qE "${form#*|}" "$texts"; then
    echo "FAILED: no seed reaches ${form%%|*}"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "passed" && exit 0
exit 1
