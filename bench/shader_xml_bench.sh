# Sourced by the benchmarks of zk-shader-tool, after `root` is set to the
# project root.

# The tool at the path given (a release build of it, made when it is not
# there, by default), as an absolute path.
find_or_build_shader_tool() {  # [path to zk-shader-tool]
  local tool=${1:-$root/build-release/tools/shader-tool/zk-shader-tool}
  if [ ! -x "$tool" ]; then
    cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_TESTS=OFF >/dev/null
    cmake --build "$root/build-release" -j3 --target zk-shader-tool >/dev/null
  fi
  echo "$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")"
}

# A Shader XML whose vertex stage passes the position on and whose pixel
# stage is the source read from standard input.
shader_xml_of_pixel_source() {
  cat <<'XML'
<?xml version="1.0" encoding="iso-8859-1"?>
<root>
  <array id="info"><node id="version" value="2"/><node id="revision" value="3"/></array>
  <array id="vertex_input"><node id="position" semantic="POSITION"/></array>
  <array id="vertex_output"><node id="position" type="FLOAT4" semantic="POSITION"/></array>
  <array id="pixel_output"><node id="color"/></array>
  <array id="sources">
    <node type="vertex"><![CDATA[
void main() { output.position = input.position; }
]]></node>
    <node type="pixel"><![CDATA[
XML
  cat
  echo ']]></node>'
  echo '  </array>'
  echo '</root>'
}

# The cost of one translation of the Shader XMLs in a folder, as
# ZK_BENCH_MEASURE asks: "time" (the default), the best wall time of
# ZK_BENCH_RUNS runs (3) in microseconds; or "instructions", what callgrind
# counts in one run, which a busy machine does not change (and which runs
# some fifty times slower). The outputs go to a scratch folder, removed
# before each run; a run that fails stops the bench.
measure_translation() {  # tool folder targets scratch
  local best="" start end cost
  for _ in $(seq 1 "${ZK_BENCH_RUNS:-3}"); do
    rm -rf "$4/out"
    start=${EPOCHREALTIME/./}
    if [ "${ZK_BENCH_MEASURE:-time}" = instructions ]; then
      valgrind --tool=callgrind --callgrind-out-file="$4/callgrind.out" \
        "$1" -t "$3" --keep-translations -o "$4/out" "$2" > "$4/log" 2>&1 || { tail -5 "$4/log" >&2; exit 1; }
      cost=$(awk '/^summary:/ { print $2 }' "$4/callgrind.out")
      echo "$cost"
      return
    fi
    "$1" -t "$3" --keep-translations -o "$4/out" "$2" > "$4/log" 2>&1 || { tail -5 "$4/log" >&2; exit 1; }
    end=${EPOCHREALTIME/./}
    cost=$((end - start))
    if [ -z "$best" ] || [ "$cost" -lt "$best" ]; then best=$cost; fi
  done
  echo "$best"
}

# For a program of one declaration and then of each size of
# ZK_BENCH_SIZES, writes a Shader XML with the writer given (called with
# the size and the file to write) and prints the cost of translating it for
# GLSL21 and for all seven targets: whole, per declaration, and per
# declaration beyond the first (what the tool costs with one declaration
# left out, which is most of the cost of the small sizes). Work that grows
# with the square of the declarations makes the last column grow with the
# size; linear work keeps it flat.
print_declaration_costs() {  # tool writer what scratch
  local unit=ms each=us scale=1000 digits=2 one_base all_base one all n
  if [ "${ZK_BENCH_MEASURE:-time}" = instructions ]; then unit=MIr each=Ir scale=1000000 digits=0; fi
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  mkdir -p "$4/size1"
  "$2" 1 "$4/size1/bench.xml"
  one_base=$(measure_translation "$1" "$4/size1" GLSL21 "$4")
  all_base=$(measure_translation "$1" "$4/size1" ALL "$4")
  printf "%9s  %12s %10s %10s  %12s %10s %10s\n" "$3" "GLSL21 $unit" "$each each" "beyond 1st" \
    "ALL $unit" "$each each" "beyond 1st"
  for n in ${ZK_BENCH_SIZES:-1000 2000 4000 8000 16000 32000 64000}; do
    mkdir -p "$4/size$n"
    "$2" "$n" "$4/size$n/bench.xml"
    one=$(measure_translation "$1" "$4/size$n" GLSL21 "$4")
    all=$(measure_translation "$1" "$4/size$n" ALL "$4")
    awk -v n="$n" -v a="$one" -v b="$all" -v a1="$one_base" -v b1="$all_base" -v s="$scale" -v d="$digits" 'BEGIN {
      f = "%10." d "f"
      printf "%9d  %12.1f " f " " f "  %12.1f " f " " f "\n", n, a / s, a / n, (a - a1) / (n - 1),
        b / s, b / n, (b - b1) / (n - 1) }'
    rm -rf "$4/size$n"
  done
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
}
