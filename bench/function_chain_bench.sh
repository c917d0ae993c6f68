#!/usr/bin/env bash
# Measures zk-shader-tool on one Shader XML whose pixel source is a chain of
# N functions, each calling the one before it, then main calling the last:
# the translators write a prototype per function and a body per function,
# so the cost per function stays flat while every step is linear, and
# grows with N where a step copies or searches what it has written so far
# (or what it has declared: every parameter is checked against the names
# of the functions).
# For each N it prints the cost for one target (GLSL21) and for all seven,
# whole, per function, and per function beyond the first. The measure is
# the best wall time of a few runs, printed with the load average, as the
# machine may be shared; or, with ZK_BENCH_MEASURE=instructions, what
# callgrind counts.
# Usage: bench/function_chain_bench.sh [path to zk-shader-tool]
# Environment: ZK_BENCH_SIZES ("1000 2000 4000 8000 16000 32000 64000"),
#              ZK_BENCH_RUNS (3), ZK_BENCH_MEASURE (time or instructions).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/shader_xml_bench.sh
source "$root/bench/shader_xml_bench.sh"
tool=$(find_or_build_shader_tool "${1:-}")

ram=$(mktemp -d /dev/shm/zk-chain.XXXXXX)
trap 'rm -rf "$ram"' EXIT

write_chain() {  # functions file
  awk -v n="$1" 'BEGIN {
    printf "float f0(float x)\n{\n    return x * 0.5;\n}\n"
    for (i = 1; i < n; i++) printf "float f%d(float x)\n{\n    return f%d(x) + 1.0;\n}\n", i, i - 1
    printf "void main()\n{\n    float x = f%d(0.25);\n    output.color = float4(x, x, x, 1.0);\n}\n", n - 1
  }' | shader_xml_of_pixel_source > "$2"
}

print_declaration_costs "$tool" write_chain functions "$ram"
