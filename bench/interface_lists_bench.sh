#!/usr/bin/env bash
# Measures zk-shader-tool on one Shader XML of N vertex constants, then on
# one of N vertex outputs (the position and N - 1 floats, each written by
# the vertex source): the reader checks each id against the ids of its list
# and numbers each output among those of its semantic, and the vertex stage
# strikes each output off as it is written, so the cost per entry stays flat
# while those look-ups are hashed, and grows with N where one searches the
# list read or written so far.
# For each N it prints the cost for one target (GLSL21) and for all seven,
# whole, per entry, and per entry beyond the first. The measure is the best
# wall time of a few runs, printed with the load average, as the machine may
# be shared; or, with ZK_BENCH_MEASURE=instructions, what callgrind counts.
# Usage: bench/interface_lists_bench.sh [path to zk-shader-tool]
# Environment: ZK_BENCH_SIZES ("1000 2000 4000 8000 16000 32000 64000"),
#              ZK_BENCH_RUNS (3), ZK_BENCH_MEASURE (time or instructions).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/shader_xml_bench.sh
source "$root/bench/shader_xml_bench.sh"
tool=$(find_or_build_shader_tool "${1:-}")

ram=$(mktemp -d /dev/shm/zk-lists.XXXXXX)
trap 'rm -rf "$ram"' EXIT

# A Shader XML of N vertex constants ("constants") or N vertex outputs
# ("outputs"), whose vertex source reads the first constant or writes every
# output.
write_interface() {  # constants|outputs entries file
  awk -v kind="$1" -v n="$2" 'BEGIN {
    print "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>"
    print "  <array id=\"info\"><node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"3\"/></array>"
    print "  <array id=\"vertex_input\"><node id=\"position\" semantic=\"POSITION\"/></array>"
    print "  <array id=\"vertex_output\">\n    <node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>"
    if (kind == "outputs") for (i = 1; i < n; i++) printf "    <node id=\"o%d\" type=\"FLOAT\"/>\n", i
    print "  </array>"
    if (kind == "constants") {
      print "  <array id=\"vertex_constants\">"
      for (i = 0; i < n; i++) printf "    <node id=\"c%d\" type=\"FLOAT4\"/>\n", i
      print "  </array>"
    }
    print "  <array id=\"pixel_output\"><node id=\"color\"/></array>\n  <array id=\"sources\">"
    print "    <node type=\"vertex\"><![CDATA[\nvoid main()\n{\n    output.position = input.position;"
    if (kind == "outputs") for (i = 1; i < n; i++) printf "    output.o%d = 0.5;\n", i
    if (kind == "constants") print "    output.position.x = output.position.x + constants.c0.x;"
    print "}\n]]></node>"
    print "    <node type=\"pixel\"><![CDATA[\nvoid main()\n{\n    output.color = float4(0.5, 0.5, 0.5, 1.0);\n}\n]]></node>"
    print "  </array>\n</root>"
  }' > "$3"
}
write_constants() { write_interface constants "$1" "$2"; }
write_outputs() { write_interface outputs "$1" "$2"; }

print_declaration_costs "$tool" write_constants constants "$ram"
echo
print_declaration_costs "$tool" write_outputs outputs "$ram"
