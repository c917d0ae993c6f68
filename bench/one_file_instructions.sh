#!/usr/bin/env bash
# Counts the instructions of one zk-shader-tool run over one Shader XML, as
# a build system runs the tool once per shader: what the tool does to start,
# to set its tables up and to end shows here beside the translation itself.
# Callgrind counts the same on a busy machine as on an idle one.
# Prints the total instructions (Ir) of `-t HLSL11` and of `-t ALL` over
# examples/shaders/color_grade.xml, each into a new output folder.
# Usage: bench/one_file_instructions.sh [path to zk-shader-tool]
#        (a release build of the tool, made when it is not there, by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/shader_xml_bench.sh
source "$root/bench/shader_xml_bench.sh"
tool=$(find_or_build_shader_tool "${1:-}")
if ! command -v valgrind >/dev/null 2>&1; then
  echo "one_file_instructions.sh: valgrind is needed (Debian package valgrind)" >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

shader=$root/examples/shaders/color_grade.xml
printf "%-8s %14s\n" target "instructions"
for target in HLSL11 ALL; do
  out=$scratch/out-$target
  if ! valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" \
      "$tool" -t "$target" -o "$out/" "$shader" > "$scratch/log" 2>&1; then
    tail -5 "$scratch/log" >&2
    exit 1
  fi
  printf "%-8s %14s\n" "$target" "$(awk '/^summary:/ { print $2 }' "$scratch/callgrind.out")"
done
