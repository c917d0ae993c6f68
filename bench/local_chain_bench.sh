#!/usr/bin/env bash
# Measures zk-shader-tool on one Shader XML whose main declares N locals,
# each set from the one before it: every declaration is checked against the
# variables in scope and every use looks its variable up, so the cost per
# local stays flat while those look-ups are hashed, and grows with N where
# one searches every variable declared so far.
# For each N it prints the cost for one target (GLSL21) and for all seven,
# whole, per local, and per local beyond the first. The measure is the best
# wall time of a few runs, printed with the load average, as the machine may
# be shared; or, with ZK_BENCH_MEASURE=instructions, what callgrind counts.
# Usage: bench/local_chain_bench.sh [path to zk-shader-tool]
# Environment: ZK_BENCH_SIZES ("1000 2000 4000 8000 16000 32000 64000"),
#              ZK_BENCH_RUNS (3), ZK_BENCH_MEASURE (time or instructions).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/shader_xml_bench.sh
source "$root/bench/shader_xml_bench.sh"
tool=$(find_or_build_shader_tool "${1:-}")

ram=$(mktemp -d /dev/shm/zk-locals.XXXXXX)
trap 'rm -rf "$ram"' EXIT

write_locals() {  # locals file
  awk -v n="$1" 'BEGIN {
    printf "void main()\n{\n    float v0 = 0.5;\n"
    for (i = 1; i < n; i++) printf "    float v%d = v%d * 0.5 + 0.25;\n", i, i - 1
    printf "    output.color = float4(v%d, v%d, v%d, 1.0);\n}\n", n - 1, n - 1, n - 1
  }' | shader_xml_of_pixel_source > "$2"
}

print_declaration_costs "$tool" write_locals locals "$ram"
