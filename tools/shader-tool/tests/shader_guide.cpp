/*
 * Builds the generated tables of the shader tool's markdown guide and splices them into the
 * guide's marked places. Probe assembles a small Shader XML file, and ProbeRunner translates it in
 * a temporary folder to learn which targets take it or what a target writes. Generator::Run builds
 * every named block in a fixed order from the built-in tables, GetGuideText's descriptions and
 * those probes. Each Describer checks a table's keys against the described ones, and every
 * mismatch is appended to one shared problems string. FillGuide then replaces the text between
 * each begin marker and its end marker with the block of that name.
 */
#include "tools/shader-tool/tests/shader_guide.h"

#include <stdlib.h>
#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "shadertool/builtins/builtin_tables.h"
#include "shadertool/frontend/preprocessor.h"
#include "shadertool/frontend/preprocessor_tokenizer.h"
#include "shadertool/frontend/shader_info.h"
#include "shadertool/frontend/tokenizer.h"
#include "shadertool/shader_xml/shader_reader.h"
#include "shadertool/shader_xml/shader_xml_words.h"
#include "shadertool/frontend/builtin_functions.h"
#include "shadertool/translate/reserved_names.h"
#include "shadertool/translate/tests/draw/draw_marks.h"
#include "shadertool/translate/tests/driver_test_support.h"
#include "shadertool/translate/translator_driver.h"
#include "shadertool/translate/translator_factory.h"

namespace ShaderGuide {

using namespace ShaderTool;

// ---------------------------------------------------------------------------
// Probes

Probe& Probe::WithoutInfo() {
    // Each setter stores its text for Xml and returns the probe itself, so calls chain as in
    // probe.PixelTextures(nodes).PixelCode(code). Turning info off makes Xml leave the info array
    // out entirely rather than write it empty.
    info = false;
    return *this;
}
Probe& Probe::Info(const char* nodes) {
    // The nodes go into the info array's element as they are. Xml does not escape or check them.
    info_nodes = nodes;
    return *this;
}
Probe& Probe::Constants(const char* nodes) {
    // An empty value leaves the constants array out of the file, as for every optional array.
    constants = nodes;
    return *this;
}
Probe& Probe::VertexInput(const char* nodes) {
    // Xml always writes this array, even when it holds no nodes.
    vertex_input = nodes;
    return *this;
}
Probe& Probe::VertexConstants(const char* nodes) {
    vertex_constants = nodes;
    return *this;
}
Probe& Probe::VertexOutput(const char* nodes) {
    // Like vertex_input and pixel_output, this array is written even when it is empty.
    vertex_output = nodes;
    return *this;
}
Probe& Probe::PixelConstants(const char* nodes) {
    pixel_constants = nodes;
    return *this;
}
Probe& Probe::PixelTextures(const char* nodes) {
    pixel_textures = nodes;
    return *this;
}
Probe& Probe::PixelOutput(const char* nodes) {
    pixel_output = nodes;
    return *this;
}
Probe& Probe::VertexCode(const char* code) {
    // The code goes inside a CDATA section, after a newline that Xml puts at its start.
    vertex_code = code;
    return *this;
}
Probe& Probe::PixelCode(const char* code) {
    pixel_code = code;
    return *this;
}
Probe& Probe::PixelCodeUnended() {
    // Xml then leaves off the "]]>" that closes the pixel code's CDATA section, so the reader
    // meets an unended section inside the sources array.
    pixel_code_ended = false;
    return *this;
}
Probe& Probe::ExtraArray(const char* name, const char* nodes) {
    // The array is appended after all the standard arrays, in call order. It has the same layout
    // as Array's output, so a second call with the same name adds a second array and does not
    // replace the first.
    arrays += std::string("  <array id=\"") + name + "\">" + nodes + "</array>\n";
    return *this;
}
Probe& Probe::File(const char* name, const char* text) {
    // Files are kept in call order, and duplicate names are kept too. ProbeRunner::Translate
    // writes each one beside the probe before translating and removes it afterwards.
    files.push_back({name, text});
    return *this;
}
Probe& Probe::Define(const char* name, const char* value) {
    // Each pair is later passed to the driver as two consecutive definition entries, the name and
    // then its value.
    definitions.push_back({name, value});
    return *this;
}

namespace {

// After each replacement the search resumes past the inserted text, so a `to` that contains `from`
// is not replaced again. For example, "a|b|c" with "|" and "\\|" gives "a\\|b\\|c" after two
// finds. Likewise, "x = $ + $" with shown "1.0" gives "x = 1.0 + 1.0".
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string Array(const char* name, const std::string& nodes) {
    // Each array is indented by two spaces and ends with its own newline, so the arrays of Xml
    // stack one per line. The nodes are inserted verbatim.
    return std::string("  <array id=\"") + name + "\">" + nodes + "</array>\n";
}

}  // namespace

std::vector<std::string> Lines(const std::string& text) {
    // std::getline splits at each '\n': "a\nb\n" gives {"a", "b"}, with no empty last line, and ""
    // gives no lines. A '\r' stays at the end of its line, and Trimmed strips it where that
    // matters.
    std::vector<std::string> lines;
    std::istringstream read(text);
    std::string line;
    while (std::getline(read, line)) lines.push_back(line);
    return lines;
}

std::string Probe::Xml(const std::string& shown) const {
    // The arrays come in a fixed order: info, constants, the vertex arrays, the pixel arrays, then
    // the extra arrays and the sources. The declaration names iso-8859-1, so the reader takes the
    // bytes of the text in that encoding.
    std::string xml = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";
    if (info)
        xml += Array("info", info_nodes);
    if (!constants.empty()) xml += Array("constants", constants);
    xml += Array("vertex_input", vertex_input);
    if (!vertex_constants.empty()) xml += Array("vertex_constants", vertex_constants);
    xml += Array("vertex_output", vertex_output);
    if (!pixel_constants.empty()) xml += Array("pixel_constants", pixel_constants);
    if (!pixel_textures.empty()) xml += Array("pixel_textures", pixel_textures);
    xml += Array("pixel_output", pixel_output);
    xml += arrays;
    // Each stage's code sits in a node of its own inside the sources array. The pixel node's "]]>"
    // is present only while pixel_code_ended holds.
    xml += "  <array id=\"sources\">\n    <node type=\"vertex\"><![CDATA[\n" + vertex_code +
           "]]></node>\n    <node type=\"pixel\"><![CDATA[\n" + pixel_code + (pixel_code_ended ? "]]>" : "") +
           "</node>\n  </array>\n</root>\n";
    // Every "$" in the whole file is replaced, not only those in the code, so a node text can show
    // the substituted value too. With shown "" every "$" is removed.
    return ReplaceAll(xml, "$", shown);
}

namespace {

// ---------------------------------------------------------------------------
// Markdown

// A table cell: "|" would end the cell.
std::string Cell(const std::string& text) { return ReplaceAll(text, "|", "\\|"); }

// Backticks make a markdown code span. Cells apply Cell after Code, so a "|" inside a span is
// escaped as well.
std::string Code(const std::string& text) { return "`" + text + "`"; }

std::string Row(const std::vector<std::string>& cells) {
    // For example, Row({"a", "b|c"}) gives "| a | b\|c |\n". Every cell passes through Cell, so a
    // "|" in a description cannot split it.
    std::string row = "|";
    for (const std::string& cell : cells) row += " " + Cell(cell) + " |";
    return row + "\n";
}

std::string Header(const std::vector<std::string>& cells) {
    // Two header cells give "| x | y |\n|---|---|\n". The rule has one "---|" per cell, so the
    // table's columns match the header.
    std::string rule = "|";
    for (size_t i = 0; i < cells.size(); ++i) rule += "---|";
    return Row(cells) + rule + "\n";
}

std::string Join(const std::vector<std::string>& items, const char* separator) {
    std::string joined;
    // The separator goes only between items: {"a", "b"} with ", " gives "a, b", one item gives
    // itself, and none gives "".
    for (size_t i = 0; i < items.size(); ++i) joined += (i ? separator : "") + items[i];
    return joined;
}

// "`a`, `b`, `c`".
std::string CodeList(const std::vector<std::string>& items) {
    // Each item becomes its own code span before joining, and an empty list gives "".
    std::vector<std::string> coded;
    for (const std::string& item : items) coded.push_back(Code(item));
    return Join(coded, ", ");
}

// The names of the targets in a mask, in target order.
std::vector<std::string> TargetNames(int mask) {
    // The names follow the order of kTargets, not the order of the bits, and bits that no target
    // has are ignored.
    std::vector<std::string> names;
    for (const TargetDescription& target : kTargets)
        if (mask & target.bit) names.push_back(target.name);
    return names;
}

// "all", or the targets of the mask.
std::string TargetList(int mask) {
    // The full mask is checked first, so it reads "all" rather than every name spelled out, and an
    // empty mask reads "none".
    if (mask == ALL_TARGETS) return "all";
    if (mask == 0) return "none";
    return Join(TargetNames(mask), ", ");
}

std::string YesNo(bool yes) { return yes ? "yes" : "no"; }


// The text without the blanks at its ends.
std::string Trimmed(const std::string& text) {
    // Only spaces, tabs and carriage returns count as blanks: "  a b\r" gives "a b", and a line of
    // blanks alone gives "".
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The folder of the files shader_draw_probes draws, from the project root.
constexpr const char* kDrawnFolder = "tests/data/draw/";

// ---------------------------------------------------------------------------
// Descriptions: each row of a table asks for its description once; what a
// table has no description for, and what is described but never asked for,
// are problems.

class Describer {
public:
    // A duplicate key is reported, and its first text is kept because emplace does not overwrite.
    // A later duplicate that names a drawn file replaces the earlier file. Every key, duplicates
    // included, is appended to order, which Finish walks.
    Describer(const char* what, const std::vector<Description>& rows, std::string* problems)
        : what(what), problems(problems) {
        for (const Description& row : rows) {
            if (!texts.emplace(row.key, row.text).second)
                *problems += std::string("the guide describes the ") + what + " '" + row.key + "' twice\n";
            if (row.drawn) drawn[row.key] = row.drawn;
            order.push_back(row.key);
        }
    }
    std::string Of(const std::string& key) {
        // The key is recorded as asked even when it has no description, so a missing key is
        // reported here, once per call, and never again by Finish. The returned "" leaves the
        // table cell empty.
        asked.insert(key);
        auto found = texts.find(key);
        if (found != texts.end()) return found->second;
        *problems += std::string("the guide has no description of the ") + what + " '" + key +
                     "' (tools/shader-tool/tests/shader_guide_text.cpp)\n";
        return "";
    }
    // The file that draws the row; null for a row not drawn.
    const char* DrawnIn(const std::string& key) const {
        // This look-up does not mark the key as asked, so only Of counts as using a description.
        auto found = drawn.find(key);
        return found != drawn.end() ? found->second : nullptr;
    }
    // After the last row: what was described but never asked for.
    void Finish() {
        // Keys are matched exactly as written. The reports follow the order of the descriptions,
        // and calling Finish before every row has been asked would wrongly report the rows still
        // to come.
        for (const std::string& key : order)
            if (!asked.count(key))
                *problems += std::string("the guide describes the ") + what + " '" + key +
                             "', which the program does not have\n";
    }

private:
    const char* what;
    std::string* problems;
    std::map<std::string, std::string> texts;
    std::map<std::string, const char*> drawn;
    std::vector<std::string> order;
    std::set<std::string> asked;
};

// ---------------------------------------------------------------------------
// The probe runner: each probe is written into a folder of its own and
// translated by the driver as the shader tool translates a file, without
// writing any output.

struct ProbeResult {
    // A run counts as translated only when the driver returned true and its log has no
    // "Translation SKIPPED" line.
    bool translated = false;  // translated, and not skipped
    std::string message;      // the first error, or what a skip says
    std::string log;          // the whole log
};

// The XML reader's complaint goes on, after the reason and the line, with
// the file's path (a temporary one here) and an excerpt of several lines:
// the reason and the line are kept.
std::string FirstMessage(const std::string& log) {
    // The first line that matches any of the four forms wins. "Parsing error (...) in XML
    // '<path>'..." is cut before " in XML '", "Error: x" gives "x", "f(3) error: y" gives "y", and
    // "Translation SKIPPED" gives the last non-empty line before it. A log with none of these
    // gives "".
    std::istringstream lines(log);
    std::string line;
    std::string previous;
    while (std::getline(lines, line)) {
        if (line.rfind("Parsing error (", 0) == 0) return line.substr(0, line.find(" in XML '"));
        // 7 is the length of "Error: ".
        if (line.rfind("Error: ", 0) == 0) return line.substr(7);
        size_t located = line.find(") error: ");
        // 9 is the length of ") error: ", so only the text after the location is kept.
        if (located != std::string::npos) return line.substr(located + 9);
        if (line == "Translation SKIPPED") return previous;
        if (!line.empty()) previous = line;
    }
    return "";
}

class ProbeRunner {
public:
    // The engine is set up for driver use before any translation. mkdtemp replaces the X's and
    // creates the folder; when it fails, directory stays empty, Ready is false, and Run stops with
    // a problem before any probe is written.
    ProbeRunner() {
        testing::SetUpEngineForDriverTests();
        char pattern[] = "/tmp/zk-shader-guide-XXXXXX";
        if (mkdtemp(pattern)) directory = std::string(pattern) + "/";
    }
    ~ProbeRunner() {
        // Every probe file, beside file and output folder still in the temporary folder goes with
        // it.
        if (!directory.empty()) std::filesystem::remove_all(directory);
    }
    bool Ready() const { return !directory.empty(); }

    ProbeResult Translate(const std::string& xml, int targets,
                          const std::vector<std::pair<std::string, std::string>>& files = {},
                          const std::vector<std::pair<std::string, std::string>>& definitions = {}) {
        // count is shared with Text and grows on each call, so every probe gets a file name of its
        // own, such as probe1.xml and then probe2.xml.
        std::string path = Put("probe" + std::to_string(++count) + ".xml", xml);
        // Beside files are written under their given names directly in the folder, so probes can
        // refer to them by those names.
        for (const auto& beside : files) Put(beside.first, beside.second);
        ProbeResult result;
        {
            // The block ends the driver's life before ReleaseReadDatabases runs and before the
            // files are removed.
            TranslatorDriver driver;
            driver.Initialize(targets, nString(""), false);
            // Definitions are appended in pairs, so Define("A", "1") adds the entries "A" and "1"
            // in that order.
            TranslatorDriver::Options options = testing::DefaultToolOptions(directory, targets);
            for (const auto& definition : definitions) {
                options.definitions.InsertLast(nString(definition.first.c_str()));
                options.definitions.InsertLast(nString(definition.second.c_str()));
            }
            bool translated = driver.Translate(nString(path.c_str()), options, true);
            std::string log = driver.GetMasterLog().GetText();
            // A skip counts as not translated, whatever Translate returned.
            result.translated = translated && log.find("Translation SKIPPED") == std::string::npos;
            result.message = FirstMessage(log);
            result.log = log;
        }
        testing::ReleaseReadDatabases();
        std::filesystem::remove(path);
        // Beside files are removed by name, so the next probe that needs them writes them again.
        for (const auto& beside : files) std::filesystem::remove(directory + beside.first);
        return result;
    }

    // The text the file translates to for one target and stage; empty when
    // it does not translate.
    std::string Text(const std::string& xml, const TargetDescription& target, const char* stage) {
        // The output goes to out/<target name>/ under the folder, named after the probe and the
        // stage: the seventh probe of the runner, asked for "pixel", is read from out/<target
        // name>/text7.pixel.
        std::string name = "text" + std::to_string(++count);
        std::string path = Put(name + ".xml", xml);
        std::string output = directory + "out/";
        std::string text;
        {
            TranslatorDriver driver;
            // Unlike Translate, this run is given an output folder, and only this target's bit.
            driver.Initialize(target.bit, nString(output.c_str()), false);
            TranslatorDriver::Options options = testing::DefaultToolOptions(directory, target.bit);
            // The tool makes the target's folder before it translates.
            std::filesystem::create_directories(output + target.name);
            // When the translation fails, nothing is read and the result is "". A stage file that
            // was not written also leaves the text empty.
            if (driver.Translate(nString(path.c_str()), options, true))
                testing::ReadWholeFile(output + target.name + "/" + name + "." + stage, &text);
        }
        testing::ReleaseReadDatabases();
        std::filesystem::remove(path);
        // The whole output folder is removed after each call, so a later Text never reads an
        // earlier call's files.
        std::filesystem::remove_all(output);
        return text;
    }

    // The targets that translate the file, each tried on its own.
    int TargetsTaking(const std::string& xml) {
        // Each target is asked with its own bit alone, one translation per target, and the bits of
        // those that translate are ORed together. No target gives 0.
        int taking = 0;
        for (const TargetDescription& target : kTargets)
            if (Translate(xml, target.bit).translated) taking |= target.bit;
        return taking;
    }

private:
    // The file in the probes' folder; its path.
    std::string Put(const std::string& name, const std::string& text) {
        // Binary mode writes the text byte for byte, with no newline conversion. The path is
        // returned for the driver.
        std::ofstream file(directory + name, std::ios::binary);
        file << text;
        return directory + name;
    }

    std::string directory;
    int count = 0;
};

// ---------------------------------------------------------------------------
// Types by their short names, as the built-in tables write them.

std::string LongTypeName(const std::string& short_name) {
    // The table's short names are mapped to ZKSL's; any other name comes back unchanged, as "T"
    // does in ShortOverloads: "f3" gives "float3" and "T" gives "T".
    static const std::map<std::string, std::string> names = {
        {"b", "bool"},         {"i", "int"},          {"f", "float"},        {"f2", "float2"},
        {"f3", "float3"},      {"f4", "float4"},      {"i2", "int2"},        {"i3", "int3"},
        {"i4", "int4"},        {"f2x2", "float2x2"},  {"f3x3", "float3x3"},  {"f4x4", "float4x4"},
        {"t2", "Texture2D"},   {"t3", "Texture3D"},   {"tC", "TextureCube"}, {"void", "void"},
    };
    auto found = names.find(short_name);
    return found != names.end() ? found->second : short_name;
}

// "2*f2,f" gives {"f2", "f2", "f"}.
std::vector<std::string> ExpandParameters(const std::string& text) {
    // Items are split at commas, and an item "n*x" becomes n copies of x. "3*f" gives three "f"s,
    // a count that atoi reads as 0 gives none, and "" gives no parameters.
    std::vector<std::string> parameters;
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        size_t star = item.find('*');
        if (star == std::string::npos) {
            parameters.push_back(item);
            continue;
        }
        int repeat = std::atoi(item.substr(0, star).c_str());
        for (int i = 0; i < repeat; ++i) parameters.push_back(item.substr(star + 1));
    }
    return parameters;
}

// Parameters as ZKSL writes them; a run of more than four equal ones is
// written "16 × float".
std::string ParameterList(const std::vector<std::string>& parameters) {
    // Equal neighbours are counted as one run, and a run of more than four is shortened: sixteen
    // "f" give "16 × float", while {"f2", "f2", "f"} gives "float2, float2, float". Four equal
    // ones are still written out.
    std::vector<std::string> written;
    for (size_t i = 0; i < parameters.size();) {
        size_t run = 1;
        while (i + run < parameters.size() && parameters[i + run] == parameters[i]) ++run;
        if (run > 4) {
            written.push_back(std::to_string(run) + " × " + LongTypeName(parameters[i]));
        } else {
            for (size_t k = 0; k < run; ++k) written.push_back(LongTypeName(parameters[i]));
        }
        i += run;
    }
    return Join(written, ", ");
}

// The types a line of overloads may write as T: the scalars, vectors and
// matrices (not the textures).
bool MayBeWrittenAsT(const std::string& type) {
    // The textures t2, t3 and tC and void are left out, so a texture parameter is never the T of a
    // line.
    static const std::set<std::string> types = {"b",  "f",  "f2", "f3",   "f4",   "i",
                                                "i2", "i3", "i4", "f2x2", "f3x3", "f4x4"};
    return types.count(type) != 0;
}

// The result and the parameters stay in the table's short names until they are written; the
// parameters are already expanded by ExpandParameters.
struct Overload {
    std::string result;
    std::vector<std::string> parameters;
};

// Overloads in short: T is the first parameter type that may be written so;
// overloads that are alike but for T make one line "T f(T, T)" with the
// list of T, the others are written out. The result is written as T, or
// not, whichever makes fewer lines.
std::vector<std::string> ShortOverloads(const std::string& name, const std::vector<Overload>& overloads,
                                        bool constructor) {
    // Two passes are tried, one that writes a result equal to T as "T" and one that never does,
    // and the pass with fewer lines is kept; on a tie the first pass stays. For example, abs(f)->f
    // and abs(f2)->f2 give one line, "T abs(T)" for T = float, float2, in the first pass, against
    // two lines in the second. dot(f2,f2)->f and dot(f3,f3)->f give "float dot(T, T)" for both.
    std::vector<std::string> best;
    // A constructor's result is its own name and is not written, so only the pass without a T
    // result runs.
    for (int with_result = constructor ? 0 : 1; with_result >= 0; --with_result) {
        std::vector<std::string> templates;
        std::map<std::string, std::vector<std::string>> kinds;
        std::map<std::string, std::string> concrete;
        for (const Overload& overload : overloads) {
            std::string t;
            for (const std::string& parameter : overload.parameters)
                if (MayBeWrittenAsT(parameter)) {
                    t = parameter;
                    break;
                }
            std::vector<std::string> parameters;
            for (const std::string& parameter : overload.parameters)
                parameters.push_back(!t.empty() && parameter == t ? "T" : parameter);
            std::string result = with_result && !t.empty() && overload.result == t ? "T" : LongTypeName(overload.result);
            std::string line = (constructor ? "" : result + " ") + name + "(" + ParameterList(parameters) + ")";
            std::string written = (constructor ? "" : LongTypeName(overload.result) + " ") + name + "(" +
                                  ParameterList(overload.parameters) + ")";
            // Lines keep the order in which their first overload appears in the table, so the
            // guide follows the table's order.
            if (!kinds.count(line)) templates.push_back(line);
            kinds[line].push_back(LongTypeName(t));
            // The concrete form is overwritten by each overload of the line. It is only used when
            // the line has a single overload, where it is that overload's own form.
            concrete[line] = written;
        }
        std::vector<std::string> lines;
        for (const std::string& line : templates) {
            const std::vector<std::string>& ts = kinds[line];
            if (ts.size() == 1)
                lines.push_back(Code(concrete[line]));
            else
                lines.push_back(Code(line) + " for T = " + Join(ts, ", "));
        }
        // The comparison is strict, so a later pass replaces the earlier one only when it has
        // fewer lines.
        if (best.empty() || lines.size() < best.size()) best = lines;
    }
    return best;
}

// An argument of the short type for a probe call.
std::string ProbeArgument(const std::string& type) {
    // The texture arguments name the pixel textures that CallProbe declares, probe_2d, probe_3d
    // and probe_cube.
    if (type == "b") return "true";
    if (type == "i") return "1";
    if (type == "f") return "0.5";
    if (type == "t2") return "texture.probe_2d";
    if (type == "t3") return "texture.probe_3d";
    if (type == "tC") return "texture.probe_cube";
    std::string long_name = LongTypeName(type);
    // A vector or matrix is built from 1s for an int and 0.5s for a float: "i2" gives "int2(1, 1)"
    // and "f3" gives "float3(0.5, 0.5, 0.5)".
    bool integer = type[0] == 'i';
    // A two-letter name takes its digit as the component count; a longer name squares its first
    // digit, so "f3x3" gets 3 * 3 = 9 components and "f2x2" gets 4.
    int count = type.size() == 2 ? type[1] - '0' : (type[1] - '0') * (type[1] - '0');
    std::vector<std::string> components;
    for (int i = 0; i < count; ++i) components.push_back(integer ? "1" : "0.5");
    return long_name + "(" + Join(components, ", ") + ")";
}

// ---------------------------------------------------------------------------
// The blocks

class Generator {
public:
    // text must be bound before predefined is built from text.predefined_names; the members are
    // declared in that order, so it is. The runner is built last and makes its temporary folder
    // then.
    Generator(std::vector<Block>* blocks, std::string* problems)
        : text(GetGuideText()),
          blocks(blocks),
          problems(problems),
          predefined("predefined name", text.predefined_names, problems) {}

    bool Run() {
        // Without a folder no probe can be written, so no block is built at all.
        if (!runner.Ready()) {
            *problems += "cannot make a temporary folder for the probes\n";
            return false;
        }
        // The blocks are added in this order, and each name must match a marker in the guide for
        // FillGuide. "predefined-per-target" must run before "predefined-names", because only the
        // latter calls Finish on the Describer they share.
        Add("arrays", Arrays());
        Add("info-entries", InfoEntries());
        Add("feature-levels", FeatureLevels());
        Add("target-words", TargetWords());
        Add("vertex-inputs", VertexInputs());
        Add("vertex-formats", VertexFormats());
        Add("types", Types());
        Add("constant-semantics", Words("constant semantic", text.constant_semantics, kConstantSemantics,
                                        kConstantSemanticCount, {"`semantic`", "filled with"}));
        Add("vertex-outputs", Words("vertex output semantic", text.vertex_outputs, kVertexOutputSemantics,
                                    kVertexOutputSemanticCount, {"`semantic`", "what it is"}));
        Add("texture-types", TextureTypes());
        Add("address-modes", Words("address mode", text.address_modes, kAddressModes, kAddressModeCount,
                                   {"`address_u`, `address_v`, `address_w`", "outside 0 to 1"}));
        Add("filter-modes", Words("filter mode", text.filter_modes, kFilterModes, kFilterModeCount,
                                  {"`filter_mag`, `filter_min`, `filter_mip`", "sampling"}));
        Add("source-types", Words("source type", text.source_types, kShaderTypes, kShaderTypeCount,
                                  {"`type`", "the code of"}));
        Add("targets", Targets());
        Add("zksl-types", ZKSLWords(Token::TK_BOOL, Token::TK_VOID));
        Add("literal-places", LiteralPlaces());
        Add("zksl-keywords", ZKSLWords(Token::TK_BREAK, Token::TK_WHILE));
        Add("reserved-words", ZKSLWords(Token::TK_RESERVED, Token::TK_RESERVED));
        Add("directives", Directives());
        Add("predefined-per-target", PredefinedPerTarget());
        Add("predefined-names", PredefinedNames());
        Add("built-in-functions", BuiltInFunctions());
        Add("constructors", Constructors());
        Add("target-features", TargetFeatures());
        Add("refused-names", RefusedNames());
        Add("called-names", CalledNames());
        Add("precision", Precision());
        Add("remainder", Remainder());
        Add("special-inputs", SpecialInputs());
        Add("porting", Porting());
        Add("porting-names", RenamedNames());
        Add("messages", Messages());
        // Success is judged on the whole problems string, so problems it already held before Run
        // count as a failure too.
        return problems->empty();
    }

private:
    // The block is appended to the caller's vector and keeps Run's order.
    void Add(const char* name, const std::string& block) { blocks->push_back({name, block}); }

    std::string Arrays() {
        Describer describe("array", text.arrays, problems);
        std::string table = Header({"array", "required", "at most", "its nodes"});
        // Only the vertex inputs and the pixel textures show a limit, taken from the reader's
        // constants; the other rows leave "at most" empty, and "required" is "yes" or empty.
        for (int i = 0; i < SHADER_XML_ARRAY_COUNT; ++i) {
            const ShaderXMLArrayDescription& array = kShaderXMLArrays[i];
            std::string limit;
            if (i == ARRAY_VERTEX_INPUT) limit = std::to_string(ShaderReader::kMaximumVertexInputs);
            if (i == ARRAY_PIXEL_TEXTURES) limit = std::to_string(ShaderReader::kMaximumPixelTextures);
            table += Row({Code(array.name), array.required ? "yes" : "", limit, describe.Of(array.name)});
        }
        describe.Finish();
        return table;
    }

    std::string InfoEntries() {
        Describer describe("info entry", text.info_entries, problems);
        std::string table = Header({"`id`", "its `value`"});
        for (int i = 0; i < SHADER_XML_INFO_ENTRY_COUNT; ++i)
            table += Row({Code(kShaderXMLInfoEntries[i]), describe.Of(kShaderXMLInfoEntries[i])});
        describe.Finish();
        return table;
    }

    std::string FeatureLevels() {
        std::string table = Header({"`feature_level`", "the file's targets"});
        // Each level's mask goes through TargetList, so a level that covers every target reads
        // "all" and one that covers none reads "none".
        for (int i = 0; i < kFeatureLevelCount; ++i)
            table += Row({Code(kFeatureLevels[i].name), TargetList(kFeatureLevels[i].value)});
        return table;
    }

    // Every word a target list takes, with the targets it stands for.
    std::string TargetWords() {
        // The words are tried in this order: target names, family names, then "ALL". A family that
        // shares a target's name is shown once, under the target, because of the set below.
        std::vector<std::string> words;
        for (const TargetDescription& target : kTargets) words.push_back(target.name);
        for (const TargetFamilyDescription& family : kTargetFamilies) words.push_back(family.name);
        words.push_back("ALL");
        std::string table = Header({"word", "stands for"});
        std::set<std::string> seen;
        for (const std::string& word : words) {
            if (!seen.insert(word).second) continue;
            // Each word is parsed as the tool parses a target list, so the table shows what the
            // parser makes of it rather than what the tables say.
            int mask = GetShaderTargetsFromString(word.c_str());
            table += Row({Code(word), mask == ALL_TARGETS ? "every target" : TargetList(mask)});
        }
        return table;
    }

    std::string VertexInputs() {
        Describer describe("vertex input semantic", text.vertex_inputs, problems);
        std::string table = Header({"`semantic`", "ZKSL type", "what it is"});
        for (int i = 0; i < kVertexInputSemanticCount; ++i) {
            const VertexInputSemanticWord& word = kVertexInputSemantics[i];
            // The ZKSL type is built from the semantic's basic type and vector size, then named as
            // ZKSL writes it.
            Type type = Type::Vector(word.basic_type, word.vector_size);
            table += Row({Code(word.name), Code(GetTypeName(type, false).c_str()), describe.Of(word.name)});
        }
        describe.Finish();
        return table;
    }

    std::string VertexFormats() {
        Describer describe("vertex format", text.vertex_formats, problems);
        std::string table = Header({"the vertex inputs' semantics", "for"});
        // Each format is a mask of vertex input semantic bits; its semantics are listed in the
        // order of kVertexInputSemantics.
        for (int i = 0; i < kVertexFormatCount; ++i) {
            std::vector<std::string> semantics;
            for (int k = 0; k < kVertexInputSemanticCount; ++k)
                if (kVertexFormats[i] & kVertexInputSemantics[k].bit) semantics.push_back(kVertexInputSemantics[k].name);
            // The description key is the mask in decimal, so a format whose mask is 5 is described
            // under "5".
            table += Row({CodeList(semantics), describe.Of(std::to_string(kVertexFormats[i]))});
        }
        describe.Finish();
        return table;
    }

    std::string Types() {
        std::string table = Header({"`type`", "ZKSL type", "vertex output", "vertex or pixel constant"});
        for (int i = 0; i < kVariableTypeCount; ++i) {
            const VariableTypeWord& word = kVariableTypes[i];
            Type type = GetVariableType(word.name, false, 1);
            // The vertex output column is "yes" for every type; only the constant column comes
            // from a check.
            table += Row({Code(word.name), Code(GetTypeName(type, false).c_str()), "yes",
                          YesNo(IsConstantVariableType(type))});
        }
        return table;
    }

    std::string Words(const char* what, const std::vector<Description>& descriptions, const ShaderXMLWord* words,
                      int count, const std::vector<std::string>& header) {
        // This serves every table that is just a word list with a two-column header; the header
        // names the columns.
        Describer describe(what, descriptions, problems);
        std::string table = Header(header);
        for (int i = 0; i < count; ++i) table += Row({Code(words[i].name), describe.Of(words[i].name)});
        describe.Finish();
        return table;
    }

    // The coordinate each kind is sampled with, from the built-in table, and
    // the targets that take a texture of the kind, from a probe.
    std::string TextureTypes() {
        // The coordinate comes from the first sampleTexture overload with two parameters whose
        // first matches the kind's name. The probe samples a texture of the kind with a float2
        // when that is the coordinate, and with a float3 otherwise, including when no overload was
        // found.
        Describer describe("texture type", text.texture_types, problems);
        std::string table = Header({"`type`", "ZKSL coordinate", "targets", "what it is"});
        for (int i = 0; i < kTextureTypeCount; ++i) {
            std::string kind = GetTypeName(Type::Texture(static_cast<TextureKind>(kTextureTypes[i].value)), true).c_str();
            std::string coordinate;
            for (int k = 0; k < kBuiltInOverloadCount; ++k) {
                const BuiltInOverloadRow& row = kBuiltInOverloads[k];
                std::vector<std::string> parameters = ExpandParameters(row.parameters);
                if (row.id == OP_SAMPLE_TEXTURE && parameters.size() == 2 && parameters[0] == kind) {
                    coordinate = LongTypeName(parameters[1]);
                    break;
                }
            }
            std::string nodes = std::string("<node id=\"probe\" type=\"") + kTextureTypes[i].name + "\"/>";
            std::string code = "void main()\n{\n    output.color = sampleTexture(texture.probe, " +
                               ProbeArgument(coordinate == "float2" ? "f2" : "f3") + ");\n}\n";
            Probe probe;
            probe.PixelTextures(nodes.c_str()).PixelCode(code.c_str());
            // The probe's code has no "$", so Xml("") leaves it unchanged.
            int taking = runner.TargetsTaking(probe.Xml(""));
            if (taking == 0) *problems += std::string("no target takes a texture of type ") + kTextureTypes[i].name + "\n";
            table += Row({Code(kTextureTypes[i].name), Code(coordinate), TargetList(taking),
                          describe.Of(kTextureTypes[i].name)});
        }
        describe.Finish();
        return table;
    }

    std::string Targets() {
        Describer describe("target", text.targets, problems);
        std::string table = Header({"target", "family", "pixel outputs (at most)", "3D textures", "translated text",
                                    "what it is"});
        for (const TargetDescription& target : kTargets) {
            // target.family indexes kTargetFamilies, and a binary target's translated text is
            // shown as deleted unless --keep-translations is given.
            table += Row({Code(target.name), Code(kTargetFamilies[target.family].name),
                          std::to_string(target.pixel_outputs), YesNo(target.textures_3d),
                          target.binary ? "deleted unless `--keep-translations`" : "kept", describe.Of(target.name)});
        }
        describe.Finish();
        return table;
    }

    // The ZKSL words whose token types lie in [first, last], in the
    // tokenizer's order, on one line.
    std::string ZKSLWords(int first, int last) {
        // The selection relies on the token type values of a group lying in one range: (TK_BOOL,
        // TK_VOID) takes the type words, and (TK_RESERVED, TK_RESERVED) takes exactly one token
        // type. The words follow the map's entry order.
        const nMap<Token::Type>& map = Tokenizer::ZKSLKeywordMap();
        std::vector<std::string> words;
        for (int i = 0; i < map.Count(); ++i) {
            int type = map.EntryAt(i)->value;
            if (type >= first && type <= last) words.push_back(map.EntryAt(i)->key.c_str());
        }
        return CodeList(words) + ".\n";
    }

    std::string Directives() {
        Describer describe("directive", text.directives, problems);
        // Each entry's bare word is the description key. TK_PP_DEFINED is written as
        // "defined(NAME)", and every other word as "#word".
        const nMap<Token::Type>& map = PreprocessorTokenizer::PreprocessorKeywordMap();
        std::string table = Header({"directive", "what it does"});
        for (int i = 0; i < map.Count(); ++i) {
            std::string word = map.EntryAt(i)->key.c_str();
            bool directive = map.EntryAt(i)->value != Token::TK_PP_DEFINED;
            table += Row({Code(directive ? "#" + word : word + "(NAME)"), describe.Of(word)});
        }
        describe.Finish();
        return table;
    }

    // The preprocessor's definitions for each target, as --ppdef lists them.
    struct Definitions {
        // The three vectors are parallel, and index i of each describes the same definition.
        std::vector<std::string> names;  // in list order, repeats included
        std::vector<std::string> values;
        std::vector<bool> target_dependent;
    };

    static std::string DefinitionValue(const Definition& definition) {
        // An int is printed with %i, and a float with %f, which has six decimals: 1.5 gives
        // "1.500000". Any other kind gives its string text.
        const Constant& value = definition.value;
        char number[64];
        if (value.kind == Constant::INT) {
            snprintf(number, sizeof number, "%i", value.int_value);
            return number;
        }
        if (value.kind == Constant::FLOAT) {
            snprintf(number, sizeof number, "%f", value.float_value);
            return number;
        }
        return value.string_value.text;
    }

    Definitions DefinitionsFor(int target) {
        // The preprocessor runs on an empty source with no extra definitions, so its list holds
        // only what it defines itself for the target.
        Log log;
        Preprocessor preprocessor(log);
        ShaderInfo info;
        ShaderSource source;
        source.code = "";
        nArray<nString> none;
        preprocessor.Process(info, target, source, none, true);
        Definitions definitions;
        const nArray<Definition>& list = preprocessor.GetDefinitions();
        for (int i = 0; i < list.Count(); ++i) {
            definitions.names.push_back(list[i].name.c_str());
            definitions.values.push_back(DefinitionValue(list[i]));
            definitions.target_dependent.push_back(list[i].is_target_dependent);
        }
        return definitions;
    }

    std::string PredefinedPerTarget() {
        // Row i of every target's list is taken to be the same name as row i of the first target's
        // list; only names marked target-dependent there get a row. The shared Describer is not
        // finished here.
        Describer& describe = predefined;
        std::vector<Definitions> per_target;
        std::vector<std::string> header = {"name"};
        for (const TargetDescription& target : kTargets) {
            per_target.push_back(DefinitionsFor(target.bit));
            header.push_back(target.name);
        }
        header.push_back("what it is");
        std::string table = Header(header);
        const Definitions& first = per_target[0];
        for (size_t i = 0; i < first.names.size(); ++i) {
            if (!first.target_dependent[i]) continue;
            std::vector<std::string> row = {Code(first.names[i])};
            for (const Definitions& definitions : per_target) row.push_back(Code(definitions.values[i]));
            row.push_back(describe.Of(first.names[i]));
            table += Row(row);
        }
        return table;
    }

    // The names that are the same for every target, in list order. A name
    // the list holds twice is looked up by its first definition.
    std::string PredefinedNames() {
        // The target-independent names are taken from the first target's list alone. The shared
        // Describer is finished here, so the keys asked by PredefinedPerTarget count as asked too.
        Describer& describe = predefined;
        Definitions definitions = DefinitionsFor(kTargets[0].bit);
        std::string table = Header({"name", "value", "what it is"});
        std::map<std::string, std::string> first_value;
        for (size_t i = 0; i < definitions.names.size(); ++i) {
            const std::string& name = definitions.names[i];
            if (definitions.target_dependent[i]) continue;  // in the table per target
            // Target names come first in the list, then family names.
            std::string meaning;
            // repeated is decided before this definition is recorded, so only the second and later
            // definitions of a name count as repeated.
            bool repeated = first_value.count(name) != 0;
            for (const TargetDescription& target : kTargets)
                if (!repeated && name == std::string("_TARGET_") + target.name)
                    meaning = std::string("`_TARGET` is this name when translating for ") + target.name;
            for (const TargetFamilyDescription& family : kTargetFamilies)
                if (meaning.empty() && name == std::string("_TARGET_") + family.name)
                    meaning = std::string("`_TARGET_GROUP` is this name for the ") + family.name + " targets";
            // If a name is defined first as "1" and then as "2", the second row shows "2", and its
            // meaning ends ", but the name's first definition, 1, is the one every look-up finds".
            if (repeated) {
                meaning += ", but the name's first definition, " + first_value[name] +
                           ", is the one every look-up finds";
            } else if (meaning.empty()) {
                // Only names that no generated sentence explains are looked up, so the _TARGET_
                // names need no description of their own.
                meaning = describe.Of(name);
            }
            if (!repeated) first_value[name] = definitions.values[i];
            table += Row({Code(name), Code(definitions.values[i]), meaning});
        }
        describe.Finish();
        return table;
    }

    std::string BuiltInFunctions() {
        // Every row from OP_CONSTRUCT_BOOL on is a constructor and is left to Constructors. The
        // names keep their first-appearance order, and each collects all its overloads.
        Describer describe("built-in function", text.built_ins, problems);
        std::vector<std::string> names;
        std::map<std::string, std::vector<Overload>> overloads;
        for (int i = 0; i < kBuiltInOverloadCount; ++i) {
            const BuiltInOverloadRow& row = kBuiltInOverloads[i];
            if (row.id >= OP_CONSTRUCT_BOOL) continue;
            if (!overloads.count(row.name)) names.push_back(row.name);
            overloads[row.name].push_back({row.result, ExpandParameters(row.parameters)});
        }
        std::string table = Header({"function", "overloads", "what it gives", "not on"});
        for (const std::string& name : names) {
            const std::vector<Overload>& list = overloads[name];
            // Only the first overload of each function is probed, and its result stands for the
            // whole function in the "not on" column.
            int taking = runner.TargetsTaking(CallProbe(name, list[0]).Xml(""));
            if (taking == 0) *problems += "no target takes a call of the built-in function " + name + "\n";
            // The cell is empty when every target takes the call; otherwise it lists the targets
            // that refuse it.
            std::string refusing = taking == ALL_TARGETS ? "" : TargetList(ALL_TARGETS & ~taking);
            table += Row({Code(name), Join(ShortOverloads(name, list, false), "; "), describe.Of(name), refusing});
        }
        describe.Finish();
        return table;
    }

    // A pixel source that calls the function's overload, declaring the
    // textures the call samples.
    static Probe CallProbe(const std::string& name, const Overload& overload) {
        // Each argument is a literal of its type from ProbeArgument, and each texture parameter
        // declares the pixel texture that its argument names. The call's result goes into a local,
        // and the color comes from input.uv, so the call is the only thing the probe tests.
        std::string textures;
        std::vector<std::string> arguments;
        for (const std::string& parameter : overload.parameters) {
            arguments.push_back(ProbeArgument(parameter));
            if (parameter == "t2") textures += "<node id=\"probe_2d\" type=\"2D\"/>";
            if (parameter == "t3") textures += "<node id=\"probe_3d\" type=\"3D\"/>";
            if (parameter == "tC") textures += "<node id=\"probe_cube\" type=\"CUBE\"/>";
        }
        std::string code = "void main()\n{\n    " + LongTypeName(overload.result) + " probe = " + name + "(" +
                           Join(arguments, ", ") + ");\n    output.color = float4(input.uv, 0.0, 1.0);\n}\n";
        Probe probe;
        if (!textures.empty()) probe.PixelTextures(textures.c_str());
        probe.PixelCode(code.c_str());
        return probe;
    }

    std::string Constructors() {
        std::vector<std::string> names;
        std::map<std::string, std::vector<Overload>> overloads;
        for (int i = 0; i < kBuiltInOverloadCount; ++i) {
            const BuiltInOverloadRow& row = kBuiltInOverloads[i];
            if (row.id < OP_CONSTRUCT_BOOL) continue;
            if (!overloads.count(row.name)) names.push_back(row.name);
            overloads[row.name].push_back({row.result, ExpandParameters(row.parameters)});
        }
        std::string table = Header({"constructor", "takes"});
        for (const std::string& name : names)
            table += Row({Code(name), Join(ShortOverloads(name, overloads[name], true), "; ")});
        return table;
    }

    std::string TargetFeatures() {
        std::vector<std::string> header = {"what the file has"};
        for (const TargetDescription& target : kTargets) header.push_back(target.name);
        std::string table = Header(header);
        for (const TargetFeature& feature : text.target_features) {
            // Each feature's shown text replaces the "$" signs in its probe. A feature that no
            // target takes is reported, and its row is still written.
            int taking = runner.TargetsTaking(feature.probe.Xml(feature.shown));
            if (taking == 0) *problems += std::string("no target takes the feature '") + feature.feature + "'\n";
            std::vector<std::string> row = {feature.feature};
            for (const TargetDescription& target : kTargets) row.push_back(taking & target.bit ? "yes" : "no");
            table += Row(row);
        }
        return table;
    }

    // The names that the quoted message names, each once, from every line of
    // a log: "identifier 'filter' is not supported." gives filter.
    static std::set<std::string> NamesInMessages(const std::string& log, const std::string& before,
                                                 const std::string& after) {
        // The search restarts one character after each find, and a find with no closing text after
        // it is skipped. A name reported on several lines is kept once, because the result is a
        // set.
        std::set<std::string> names;
        for (size_t at = log.find(before); at != std::string::npos; at = log.find(before, at + 1)) {
            size_t start = at + before.size();
            size_t end = log.find(after, start);
            if (end != std::string::npos) names.insert(log.substr(start, end - start));
        }
        return names;
    }

    // The names in groups small enough that a log reports an error for each
    // (it stops at Log::kMaximumErrors).
    static std::vector<std::vector<std::string>> InGroups(const std::vector<std::string>& names) {
        // The group size is half of Log::kMaximumErrors: with a maximum of 20, twenty-five names
        // make groups of 10, 10 and 5.
        const size_t size = Log::kMaximumErrors / 2;
        std::vector<std::vector<std::string>> groups;
        for (size_t i = 0; i < names.size(); i += size)
            groups.emplace_back(names.begin() + i, names.begin() + std::min(names.size(), i + size));
        return groups;
    }

    // A pixel source that declares a float of each name.
    static Probe DeclaringProbe(const std::vector<std::string>& names) {
        // Each name is declared as a float local set to 0.5, so a refusal can come only from the
        // name itself.
        std::string code = "void main()\n{\n";
        for (const std::string& name : names) code += "    float " + name + " = 0.5;\n";
        code += "    output.color = float4(input.uv, 0.0, 1.0);\n}\n";
        Probe probe;
        probe.PixelCode(code.c_str());
        return probe;
    }

    // Names that show the rules; the probes ask each target about them too.
    static constexpr const char* kPrefixed = "gl_Depth";
    static constexpr const char* kInfixed = "light__count";
    static constexpr const char* kSizedVector = "half4";
    static constexpr const char* kSizedMatrix = "float2x3";

    // A name with the prefix: the first prefix of a row is shown by its own
    // example.
    static std::string PrefixedName(const char* prefix) {
        // The "gl_" prefix uses kPrefixed; any other prefix gets "color" appended, so a prefix
        // "p_" gives "p_color".
        return std::string(prefix) == "gl_" ? std::string(kPrefixed) : std::string(prefix) + "color";
    }

    // Every word of the targets' tables that ZKSL itself takes as a name
    // (its keywords are refused before a target is asked), once each.
    static std::vector<std::string> TableWordsOfZKSLNames() {
        // The word sets end at a null pointer, and a null set is skipped. ZKSL keywords are left
        // out, and each word is kept once, at its first appearance over the rows.
        const nMap<Token::Type>& keywords = Tokenizer::ZKSLKeywordMap();
        std::vector<std::string> words;
        std::set<std::string> seen;
        for (const ReservedNames& row : kReservedNames)
            for (const WordSet* set : row.word_sets)
                for (const char* const* word = set ? set->words : nullptr; word && *word; ++word)
                    if (!keywords.Find(*word) && seen.insert(*word).second) words.push_back(*word);
        return words;
    }

    // The words the front end refuses itself as built-in variables, found
    // by declaring them; the others, in the guide's order.
    std::vector<std::string> WordsTheTargetsAreAsked(const std::vector<std::string>& words) {
        // The names are declared for every target at once. Those the front end reports as built-in
        // variables are dropped, because it refuses them before any target's table is consulted.
        std::set<std::string> built_in;
        for (const std::vector<std::string>& some : InGroups(words)) {
            ProbeResult front_end = runner.Translate(DeclaringProbe(some).Xml(""), ALL_TARGETS);
            std::set<std::string> found = NamesInMessages(front_end.log, "same name as built-in variable '", "'.");
            built_in.insert(found.begin(), found.end());
        }
        std::vector<std::string> names;
        for (const std::string& word : words)
            if (!built_in.count(word)) names.push_back(word);
        // The sort ignores case, so "Alpha" comes before "beta" and "beta" before "Gamma".
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        });
        return names;
    }

    // The names asked of every target: the words, the rules' examples and a
    // name for each prefix of every row.
    static std::vector<std::string> NamesToAsk(const std::vector<std::string>& words) {
        // The examples and the prefixed names are appended after the words. A prefixed name that
        // is already in the list is not added again, so two rows that share a prefix ask its name
        // once.
        std::vector<std::string> asked = words;
        for (const char* example : {kInfixed, kSizedVector, kSizedMatrix}) asked.push_back(example);
        for (const ReservedNames& row : kReservedNames)
            for (const char* const* prefix = row.prefixes; prefix && *prefix; ++prefix)
                if (std::find(asked.begin(), asked.end(), PrefixedName(*prefix)) == asked.end())
                    asked.push_back(PrefixedName(*prefix));
        return asked;
    }

    // By name, the targets whose table refuses it; each target's translator
    // is asked by probes that declare every name, and what it refuses must
    // be what its row lists.
    std::map<std::string, int> TargetsRefusing(const std::vector<std::string>& asked) {
        // Each target's translator is asked with its bit alone, group by group. The names it
        // reports as not supported must be exactly those IsReservedName lists for it, and every
        // mismatch is reported in either direction.
        std::map<std::string, int> refusing;
        for (const TargetDescription& target : kTargets) {
            std::set<std::string> refused;
            for (const std::vector<std::string>& some : InGroups(asked)) {
                ProbeResult result = runner.Translate(DeclaringProbe(some).Xml(""), target.bit);
                std::set<std::string> found = NamesInMessages(result.log, "identifier '", "' is not supported.");
                refused.insert(found.begin(), found.end());
            }
            for (const std::string& name : asked) {
                bool listed = IsReservedName(target.bit, name.c_str());
                if (listed != (refused.count(name) != 0))
                    *problems += std::string("the ") + target.name + " translator " +
                                 (listed ? "takes" : "refuses") + " the name '" + name + "', which its table " +
                                 (listed ? "refuses" : "does not hold") + "\n";
                // The map follows the tables, not the translators, so the rows match the tables
                // even when a mismatch was reported.
                if (listed) refusing[name] |= target.bit;
            }
        }
        return refusing;
    }

    // What a row refuses by its prefixes and infix, in words; empty for
    // neither.
    static std::string PrefixRule(const ReservedNames& row) {
        // With the prefixes "a_" and "b_" and an infix, this gives "every name that begins with
        // `a_` or `b_` (`a_color`) or holds ... (`light__count`)". A single prefix needs no "or",
        // and an infix alone has no example.
        std::vector<std::string> prefixes;
        for (const char* const* prefix = row.prefixes; prefix && *prefix; ++prefix) prefixes.push_back(*prefix);
        std::string begins;
        if (!prefixes.empty()) {
            std::string last = Code(prefixes.back());
            prefixes.pop_back();
            begins = "every name that begins with " + (prefixes.empty() ? "" : CodeList(prefixes) + " or ") + last +
                     " (" + Code(PrefixedName(row.prefixes[0])) + ")";
        }
        if (!begins.empty() && row.infix) return begins + " or holds " + Code(row.infix) + " (" + Code(kInfixed) + ")";
        if (row.infix) return "every name that holds " + Code(row.infix);
        return begins;
    }

    static std::string SizedTypeRule(const ReservedNames& row) {
        std::vector<std::string> scalars;
        // The scalar list ends at a null pointer. RuleRows calls this only for rows that have one.
        for (const char* const* scalar = row.sized_scalar_types; *scalar; ++scalar) scalars.push_back(*scalar);
        return "every name that is one of " + CodeList(scalars) + " followed by a size from 1 to 4 (" +
               Code(kSizedVector) + ") or by two sizes joined by `x` (" + Code(kSizedMatrix) +
               "), but for the ZKSL types";
    }

    // The rules, a row for each, with the targets that share it.
    static std::string RuleRows() {
        // Rows whose rule text is the same share one table row, and their target masks are ORed
        // together. The rules keep the order in which each first appears.
        std::vector<std::pair<int, std::string>> rules;
        auto add_rule = [&rules](int target, const std::string& rule) {
            for (auto& existing : rules)
                if (existing.second == rule) {
                    existing.first |= target;
                    return;
                }
            rules.push_back({target, rule});
        };
        for (const ReservedNames& row : kReservedNames) {
            std::string prefix_rule = PrefixRule(row);
            if (!prefix_rule.empty()) add_rule(row.target, prefix_rule);
            if (row.sized_scalar_types) add_rule(row.target, SizedTypeRule(row));
        }
        std::string rows;
        for (const auto& rule : rules) rows += Row({TargetList(rule.first), rule.second});
        return rows;
    }

    // The words, a row for each set of targets, the sets that most targets
    // share first.
    static std::string WordRows(const std::vector<std::string>& names, std::map<std::string, int>& refusing) {
        // Names that no target refuses are left out, and the others are grouped by their exact
        // mask. Masks with more targets come first and, among equal counts, the lower mask comes
        // first, so a mask of 3 precedes 5, and both precede 1.
        std::map<int, std::vector<std::string>> by_targets;
        for (const std::string& name : names)
            if (refusing[name]) by_targets[refusing[name]].push_back(name);
        std::vector<int> sets;
        for (const auto& entry : by_targets) sets.push_back(entry.first);
        std::stable_sort(sets.begin(), sets.end(), [](int a, int b) {
            // __builtin_popcount counts a mask's set bits, which is its number of targets.
            int count_a = __builtin_popcount(a), count_b = __builtin_popcount(b);
            return count_a != count_b ? count_a > count_b : a < b;
        });
        std::string rows;
        for (int set : sets) rows += Row({set == ALL_TARGETS ? "all" : TargetList(set), CodeList(by_targets[set])});
        return rows;
    }

    // Every word of the targets' tables of refused names that ZKSL itself
    // takes as a name, in the row of the targets that refuse it, after the
    // names refused by a rule rather than a word.
    std::string RefusedNames() {
        // The words are filtered first, then every target is asked about them together with the
        // rule examples, and the rule rows are put before the word rows.
        std::vector<std::string> names = WordsTheTargetsAreAsked(TableWordsOfZKSLNames());
        std::map<std::string, int> refusing = TargetsRefusing(NamesToAsk(names));
        return Header({"refused by", "names"}) + RuleRows() + WordRows(names, refusing);
    }

    // The names of the calls each target's text makes, as its translator
    // writes them: those of the ZKSL built-ins it spells as ZKSL does, and
    // those it writes for another name or for an operator, with what they
    // stand for. Targets whose lists are alike share a row.
    std::string CalledNames() {
        // The keys are indexed by SubstitutedCall value, so the described texts line up with the
        // indices used in CalledNameCells. Targets whose two cells match exactly share a row, and
        // their masks are ORed together.
        static const char* const kSubstitutedCallKeys[SUBSTITUTED_CALL_COUNT] = {"remainder", "saturate",
                                                                                 "matrix product", "equal",
                                                                                 "not equal"};
        Describer describe("substituted call", text.substituted_calls, problems);
        std::vector<std::string> described;
        for (const char* key : kSubstitutedCallKeys) described.push_back(describe.Of(key));
        describe.Finish();
        std::vector<std::pair<int, std::vector<std::string>>> rows;
        for (const TargetDescription& target : kTargets) {
            std::vector<std::string> cells = CalledNameCells(target, described);
            auto same = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.second == cells; });
            if (same != rows.end())
                same->first |= target.bit;
            else
                rows.push_back({target.bit, cells});
        }
        std::string table = Header({"targets", "calls of the ZKSL built-ins of the name", "calls for (what the source has)"});
        for (const auto& row : rows) table += Row({TargetList(row.first), row.second[0], row.second[1]});
        return table;
    }

    // The two cells of a target: the names it calls under ZKSL's name, and
    // the others with what each stands for.
    std::vector<std::string> CalledNameCells(const TargetDescription& target, const std::vector<std::string>& described) {
        // The cells come from the translator's own naming, not from its output. Built-ins written
        // under their ZKSL name go in the first cell; when built-ins a and b are both written as
        // c, the second cell reads "`c` (`a`, `b`)".
        Log log;
        std::unique_ptr<Translator> translator(CreateTranslator(target.bit, log));
        std::vector<std::string> own;
        std::vector<std::pair<std::string, std::vector<std::string>>> substituted;
        auto stand_for = [&substituted](const std::string& name, const std::string& source) {
            auto entry = std::find_if(substituted.begin(), substituted.end(), [&](const auto& e) { return e.first == name; });
            if (entry == substituted.end()) entry = substituted.insert(substituted.end(), {name, {}});
            if (std::find(entry->second.begin(), entry->second.end(), source) == entry->second.end())
                entry->second.push_back(source);
        };
        std::set<std::string> listed;
        const BuiltInFunctionManager& built_ins = BuiltInFunctionManager::Shared();
        for (int i = 0; i < built_ins.Count(); ++i) {
            const FunctionNode& function = built_ins[i];
            // Constructors, and calls the translator does not write as calls, are left out of both
            // cells.
            if (function.op >= kFirstConstructor || !translator->WritesCallOf(&function)) continue;
            std::string name = translator->GetBuiltInFunctionName(&function).c_str();
            listed.insert(name);
            if (name == function.name.c_str()) {
                if (std::find(own.begin(), own.end(), name) == own.end()) own.push_back(name);
            } else {
                stand_for(name, Code(function.name.c_str()));
            }
        }
        for (int i = 0; i < SUBSTITUTED_CALL_COUNT; ++i) {
            // A null name means the translator has no call for this substitution.
            const char* name = translator->GetSubstitutedCallName(SubstitutedCall(i));
            if (!name) continue;
            listed.insert(name);
            stand_for(name, described[static_cast<size_t>(i)]);
        }
        // The table shows what the translator refuses by.
        const nArray<nString>& called = translator->GetCalledNames();
        std::set<std::string> refused_by;
        for (int i = 0; i < called.count; ++i) refused_by.insert(called[i].c_str());
        // The names the translator reports calling must be exactly those gathered above; any
        // difference in either direction is one problem for the target.
        if (refused_by != listed) *problems += std::string("the names ") + target.name + "'s text calls are not those listed\n";
        std::vector<std::string> others;
        for (const auto& entry : substituted) others.push_back(Code(entry.first) + " (" + Join(entry.second, ", ") + ")");
        return {CodeList(own), Join(others, ", ")};
    }

    // The lines at the head of each stage's text that set a precision
    // (with the #if lines around them), for each target that writes any.
    std::string Precision() {
        std::string table = Header({"target", "vertex stage", "pixel stage"});
        // The probe has no code of its own, so the text shows only what the translator writes for
        // a plain file.
        Probe probe;
        for (const TargetDescription& target : kTargets) {
            std::vector<std::string> cells = {Code(target.name)};
            bool any = false;
            for (const char* stage : {"vertex", "pixel"}) {
                std::string text = runner.Text(probe.Xml(""), target, stage);
                if (text.empty()) *problems += std::string("the plain probe does not translate for ") + target.name + "\n";
                std::vector<std::string> lines;
                bool precision = false;
                std::istringstream read(text);
                std::string line;
                while (std::getline(read, line)) {
                    if (line.empty() || line.rfind("#pragma ", 0) == 0 || line.rfind("#extension ", 0) == 0) continue;
                    bool sets = line.rfind("precision ", 0) == 0;
                    if (!sets && line.rfind("#if", 0) != 0 && line.rfind("#else", 0) != 0 && line.rfind("#endif", 0) != 0)
                        break;
                    precision = precision || sets;
                    lines.push_back(Code(line));
                }
                any = any || precision;
                // A stage with no precision line reads "none", even when conditionals were
                // collected.
                cells.push_back(precision ? Join(lines, " ") : "none");
            }
            // A target gets a row only when at least one of its stages sets a precision.
            if (any) table += Row(cells);
        }
        return table;
    }

    // What each target's text writes for the remainder of two ints.
    std::string Remainder() {
        std::string table = Header({"target", "`a % b` is written"});
        Probe probe;
        // a is computed from input.uv, so it varies with the pixel.
        probe.PixelCode("void main()\n{\n    int a = int(input.uv.x * 8.0) - 7;\n    int b = 10;\n"
                        "    int r = a % b;\n    output.color = float4(float(r));\n}\n");
        for (const TargetDescription& target : kTargets) {
            std::string text = runner.Text(probe.Xml(""), target, "pixel");
            std::string written;
            std::istringstream read(text);
            std::string line;
            // The last line of the text that holds " r = " wins, and what follows it, without its
            // ';', is the cell: "    int r = a % b;" gives "a % b".
            while (std::getline(read, line)) {
                size_t at = line.find(" r = ");
                if (at == std::string::npos) continue;
                written = line.substr(at + 5);
                if (!written.empty() && written.back() == ';') written.pop_back();
            }
            if (written.empty()) *problems += std::string("the remainder probe gives no text for ") + target.name + "\n";
            table += Row({Code(target.name), Code(written)});
        }
        return table;
    }

    // The type of each of the stages' special inputs: the first of bool,
    // int and float (an int is taken where a float is asked for, never the
    // other way) that a variable set from it may have, on the targets that
    // take it.
    std::string SpecialInputs() {
        // The candidates are tried in the order bool, int, float, and the first one that any
        // target takes decides both the type and the targets column. If none is taken, the type is
        // left empty, and the targets are those of the last try, which is none.
        std::string table = Header({"name", "stage", "type", "targets"});
        const struct {
            const char* member;
            const char* stage;
        } inputs[] = {{"instance_id", "vertex"}, {"vertex_id", "vertex"}, {"face_direction", "pixel"},
                      {"is_front_facing", "pixel"}};
        for (const auto& input : inputs) {
            std::string type;
            int taking = 0;
            for (const char* candidate : {"bool", "int", "float"}) {
                std::string statement = std::string(candidate) + " probe = input." + input.member + ";";
                Probe probe;
                // A vertex probe still sets position and uv from the input, so only the special
                // input is new to the file.
                if (std::string(input.stage) == "vertex")
                    probe.VertexCode(("void main()\n{\n    " + statement +
                                      "\n    output.position = input.position;\n    output.uv = input.uv;\n}\n")
                                         .c_str());
                else
                    probe.PixelCode(("void main()\n{\n    " + statement +
                                     "\n    output.color = float4(input.uv, 0.0, 1.0);\n}\n")
                                        .c_str());
                taking = runner.TargetsTaking(probe.Xml(""));
                if (taking == 0) continue;
                type = candidate;
                break;
            }
            if (type.empty()) *problems += std::string("no target takes input.") + input.member + "\n";
            table += Row({Code(std::string("input.") + input.member), input.stage, Code(type), TargetList(taking)});
        }
        return table;
    }

    // Each line of a shown text in a code span of its own.
    static std::string CodeLines(const std::string& text) {
        // Each line becomes a code span of its own, and the spans are joined by spaces so they fit
        // in one table cell.
        std::vector<std::string> spans;
        for (const std::string& line : Lines(text)) spans.push_back(Code(line));
        return Join(spans, " ");
    }

    // The targets that take a file, each tried on its own, and what the
    // first of the others says, which each of the others must say of
    // itself too.
    struct Taking {
        // targets is the mask of targets that translate the file; refusal is the message of the
        // first target that does not.
        int targets = 0;
        std::string refusal;
    };
    // Each target is tried on its own. Before a later refusal is compared, its quoted target name
    // is replaced by the first refusing target's name: if the first refusal "A" says "not on 'A'",
    // then "not on 'B'" from target B counts as the same message.
    Taking TargetsTakingAlike(const std::string& xml, const std::vector<std::pair<std::string, std::string>>& files,
                              const std::string& what,
                              const std::vector<std::pair<std::string, std::string>>& definitions = {}) {
        Taking taking;
        std::string first;  // the first refusing target
        for (const TargetDescription& target : kTargets) {
            ProbeResult result = runner.Translate(xml, target.bit, files, definitions);
            if (result.translated) {
                taking.targets |= target.bit;
            } else if (first.empty()) {
                first = target.name;
                taking.refusal = result.message;
            } else if (ReplaceAll(result.message, "'" + std::string(target.name) + "'", "'" + first + "'") !=
                       taking.refusal) {
                *problems += what + " is refused by " + first + " and " + target.name + " in other words\n";
            }
        }
        return taking;
    }

    // "all", or the targets that take the file and what the others say.
    std::string TakenBy(const std::string& xml, const std::vector<std::pair<std::string, std::string>>& files,
                        const std::string& what) {
        // A file that no target takes is reported, and its cell shows "none" followed by the
        // message.
        Taking taking = TargetsTakingAlike(xml, files, what);
        if (taking.targets == 0) *problems += what + " translates for no target\n";
        if (taking.targets == ALL_TARGETS) return "all";
        return TargetList(taking.targets) + "; the others: " + Code(taking.refusal);
    }

    // The message a habit gives: on every target, or on those it names.
    // A habit that some target takes differs from GLSL in its value alone
    // there, which only a drawing shows: its row must be drawn.
    std::string HabitMessage(const PortingRow& row) {
        // The habit's GLSL text replaces the "$" signs in its probe. A target that takes the habit
        // is checked by its drawing rather than by its message, so such a row must name a drawn
        // file.
        std::string what = std::string("the GLSL habit '") + row.glsl + "'";
        Taking taking = TargetsTakingAlike(row.habit.Xml(row.glsl), row.habit.Files(), what);
        if (taking.targets != ALL_TARGETS && taking.refusal.empty()) *problems += what + " gives no message\n";
        if (taking.targets && !row.drawn)
            *problems += what + " translates for " + TargetList(taking.targets) + ", and its row is not drawn\n";
        if (taking.targets == 0) return Code(taking.refusal);
        if (taking.targets == ALL_TARGETS) return "none: every target takes it";
        return TargetList(ALL_TARGETS & ~taking.targets) + ": " + Code(taking.refusal) + "; the others take it";
    }

    // A drawn row's file, checked once: that shader_draw_probes draws it
    // (it lies under kDrawnFolder), that it expects a value of every target
    // and the refusal of none, and that every target translates it. Its
    // lines, each without the blanks at its ends; null when it cannot be
    // read.
    const std::vector<std::string>* DrawnFile(const std::string& path) {
        // The result is cached by path. An entry is created before the file is read, so a file
        // that cannot be read stays empty and later calls return null without reporting it again.
        auto known = drawn_files.find(path);
        if (known != drawn_files.end()) return known->second.empty() ? nullptr : &known->second;
        std::vector<std::string>& lines = drawn_files[path];
        std::string xml;
        // The path must start with kDrawnFolder and must not contain "..", so it stays in the
        // folder that the draw probes read.
        if (path.rfind(kDrawnFolder, 0) != 0 || path.find("..") != std::string::npos)
            *problems += "the drawn file '" + path + "' is not in " + kDrawnFolder + ", which shader_draw_probes draws\n";
        if (!testing::ReadWholeFile(path, &xml) || xml.empty()) {
            *problems += "the drawn file '" + path + "' cannot be read\n";
            return nullptr;
        }
        draw::Marks marks;
        std::string error;
        if (!draw::ReadMarks(xml, &marks, &error)) *problems += path + ": " + error + "\n";
        for (const TargetDescription& target : kTargets) {
            // An expectation with no targets stands for every target. Each target must be covered
            // by at least one, and none may be expected to refuse the file.
            bool expected = std::any_of(marks.expectations.begin(), marks.expectations.end(),
                                        [&](const draw::Expectation& e) { return !e.targets || (e.targets & target.bit); });
            if (!expected) *problems += path + " expects no value of " + target.name + "\n";
            if (!draw::ErrorsFor(marks, target.bit).empty())
                *problems += path + " expects " + target.name + " to refuse it\n";
        }
        int taking = runner.TargetsTaking(xml);
        if (taking != ALL_TARGETS)
            *problems += path + " is not translated for " + TargetList(ALL_TARGETS & ~taking) + "\n";
        // Every line is stored trimmed, so DrawnIn compares forms without their indentation.
        for (const std::string& line : Lines(xml)) lines.push_back(Trimmed(line));
        return &lines;
    }

    // What the row says of its drawing, after its note; the file must hold
    // each form, as a line of its own (blanks at the ends aside) or, for a
    // name, within a line.
    std::string DrawnIn(const char* path, const std::vector<std::string>& forms, bool whole_lines,
                        const std::string& what) {
        // Forms are trimmed the same way as the stored lines. A whole-line form must equal a
        // stored line, and any other form need only be found within one.
        const std::vector<std::string>* lines = DrawnFile(path);
        for (const std::string& form : forms) {
            std::string wanted = Trimmed(form);
            bool held = lines && std::any_of(lines->begin(), lines->end(), [&](const std::string& line) {
                return whole_lines ? line == wanted : line.find(wanted) != std::string::npos;
            });
            // An unreadable file has been reported already, so its forms are not reported one by
            // one.
            if (lines && !held)
                *problems += what + " is drawn in " + path + ", which does not hold '" + wanted + "'\n";
        }
        return " Drawn in " + Code(path) + ".";
    }

    // GLSL habits, the message each gives, and what ZKSL has instead.
    std::string Porting() {
        // A row whose zksl text is empty shows "none" and leaves the targets cell blank. Each ZKSL
        // line must appear as a whole line of the row's drawn file.
        std::string table = Header({"GLSL", "the message", "ZKSL or the Shader XML", "translated for", "what to know"});
        for (const PortingRow& row : text.porting) {
            std::string message = HabitMessage(row);
            std::string zksl = "none";
            std::string targets;
            if (*row.zksl) {
                zksl = CodeLines(row.zksl);
                targets = TakenBy(row.instead.Xml(row.zksl), row.instead.Files(),
                                  std::string("the ZKSL for '") + row.glsl + "'");
            }
            std::string note = row.note;
            if (row.drawn)
                note += DrawnIn(row.drawn, Lines(row.zksl), true, std::string("the ZKSL for '") + row.glsl + "'");
            table += Row({CodeLines(row.glsl), message, zksl, targets, note});
        }
        return table;
    }

    // Names that GLSL writes otherwise than ZKSL, as pairs of the GLSL name
    // and ZKSL's, each with the probe that uses the one and the other.
    struct Renamed {
        // The vectors are parallel: index i pairs a GLSL name with the ZKSL name it stands for,
        // and with the probe for each.
        std::string key;  // of the group's description
        std::vector<std::string> glsl;
        std::vector<std::string> zksl;
        std::vector<Probe> habits;
        std::vector<Probe> instead;
    };

    // The group of the key, added after the others when there is none.
    static Renamed& GroupOf(std::vector<Renamed>& groups, const std::string& key) {
        // The returned reference points into the vector, so it holds only until a later call adds
        // a group.
        for (Renamed& group : groups)
            if (group.key == key) return group;
        groups.push_back({key, {}, {}, {}, {}});
        return groups.back();
    }

    // The GL family's translators, each asked by its probes' names.
    static std::vector<std::unique_ptr<Translator>> GLTranslators(Log& log) {
        // Only targets whose bit lies in ESSL or GLSL get a translator, and they all share one
        // log.
        std::vector<std::unique_ptr<Translator>> translators;
        for (const TargetDescription& target : kTargets)
            if (target.bit & (ESSL | GLSL)) translators.emplace_back(CreateTranslator(target.bit, log));
        return translators;
    }

    // A pixel source that declares a variable of the type.
    static Probe DeclaringProbe(const std::string& type) {
        // The variable is declared without a value, so only the type name is tested.
        Probe probe;
        probe.PixelCode(("void main()\n{\n    " + type + " probe;\n    output.color = float4(input.uv, 0.0, 1.0);\n}\n")
                            .c_str());
        return probe;
    }

    // The types the GL family's texts name otherwise, grouped by the GLSL
    // name without its size.
    std::vector<Renamed> RenamedTypes() {
        // A GLSL name is grouped by its text before the first digit, so a name like vec3 falls in
        // group "vec". A GLSL name that several translators write is added once, with the ZKSL
        // type it was first found for.
        Log log;
        std::vector<std::unique_ptr<Translator>> translators = GLTranslators(log);
        std::vector<Renamed> groups;
        for (int i = 0; i < kVariableTypeCount; ++i) {
            Type type = GetVariableType(kVariableTypes[i].name, false, 1);
            std::string zksl = GetTypeName(type, false).c_str();
            for (const std::unique_ptr<Translator>& translator : translators) {
                std::string glsl = translator->GetTypeName(type).c_str();
                if (glsl == zksl) continue;
                Renamed& group = GroupOf(groups, glsl.substr(0, glsl.find_first_of("0123456789")));
                if (std::find(group.glsl.begin(), group.glsl.end(), glsl) != group.glsl.end()) continue;
                group.glsl.push_back(glsl);
                group.zksl.push_back(zksl);
                group.habits.push_back(DeclaringProbe(glsl));
                group.instead.push_back(DeclaringProbe(zksl));
            }
        }
        return groups;
    }

    // The built-in functions whose calls the GL family's texts name
    // otherwise, grouped by the ZKSL function: each GLSL name called with
    // the arguments of the overload it is written for.
    std::vector<Renamed> RenamedFunctions() {
        // Index i of the function manager is taken to be row i of kBuiltInOverloads. The first
        // name that differs is reported, and the walk stops there.
        Log log;
        std::vector<std::unique_ptr<Translator>> translators = GLTranslators(log);
        std::vector<Renamed> groups;
        const BuiltInFunctionManager& built_ins = BuiltInFunctionManager::Shared();
        for (int i = 0; i < built_ins.Count() && i < kBuiltInOverloadCount; ++i) {
            const FunctionNode& function = built_ins[i];
            const BuiltInOverloadRow& row = kBuiltInOverloads[i];
            if (function.op >= kFirstConstructor) continue;
            std::string zksl = function.name.c_str();
            if (zksl != row.name) {
                *problems += "the built-in functions are not in the order of their table at " + zksl + "\n";
                break;
            }
            Overload overload = {row.result, ExpandParameters(row.parameters)};
            for (const std::unique_ptr<Translator>& translator : translators) {
                if (!translator->WritesCallOf(&function)) continue;
                std::string glsl = translator->GetBuiltInFunctionName(&function).c_str();
                if (glsl == zksl) continue;
                Renamed& group = GroupOf(groups, zksl);
                if (std::find(group.glsl.begin(), group.glsl.end(), glsl) != group.glsl.end()) continue;
                group.glsl.push_back(glsl);
                group.zksl.push_back(zksl);
                // Both probes call with the arguments of this row's overload, so the only
                // difference between them is the name.
                group.habits.push_back(CallProbe(glsl, overload));
                group.instead.push_back(CallProbe(zksl, overload));
            }
        }
        return groups;
    }

    // A row of a group: its GLSL names and ZKSL's, the message of the
    // first GLSL name, which each other must give of itself where its ZKSL
    // name translates (a 3D texture is refused before the code is read
    // where it does not), and the targets that take the first ZKSL name.
    std::string RenamedRow(const Renamed& group, Describer& describe) {
        // Each GLSL probe is translated for the targets that take its ZKSL counterpart, or for all
        // of them when none do. It must fail with a message. The first message is kept, and each
        // later one must match it after its own name is replaced by the first GLSL name.
        std::string message;
        for (size_t i = 0; i < group.glsl.size(); ++i) {
            int taking = runner.TargetsTaking(group.instead[i].Xml(""));
            if (taking == 0) *problems += "the ZKSL name '" + group.zksl[i] + "' translates for no target\n";
            ProbeResult habit = runner.Translate(group.habits[i].Xml(""), taking ? taking : ALL_TARGETS);
            if (habit.translated || habit.message.empty()) {
                *problems += "the GLSL name '" + group.glsl[i] + "' gives no message\n";
            } else if (i == 0) {
                message = habit.message;
            } else if (ReplaceAll(habit.message, "'" + group.glsl[i] + "'", "'" + group.glsl[0] + "'") != message) {
                *problems += "the GLSL names '" + group.glsl[0] + "' and '" + group.glsl[i] +
                             "' give other messages\n";
            }
        }
        std::vector<std::string> zksl;
        for (const std::string& name : group.zksl)
            if (std::find(zksl.begin(), zksl.end(), name) == zksl.end()) zksl.push_back(name);
        // Only the first ZKSL probe decides the "translated for" cell.
        std::string targets = TakenBy(group.instead[0].Xml(""), {}, "the ZKSL name '" + group.zksl[0] + "'");
        std::string note = describe.Of(group.key);
        if (const char* drawn = describe.DrawnIn(group.key)) {
            // Each ZKSL name, called.
            std::vector<std::string> calls;
            // The name is followed by "(", so the drawn file must call each ZKSL name and not
            // merely mention it.
            for (const std::string& name : zksl) calls.push_back(name + "(");
            note += DrawnIn(drawn, calls, false, "the ZKSL name '" + group.zksl[0] + "'");
        }
        return Row({CodeList(group.glsl), Code(message), CodeList(zksl), targets, note});
    }

    // The types and built-in functions that the GL family's translators
    // name otherwise than ZKSL, as they write them.
    std::string RenamedNames() {
        std::string table = Header({"GLSL", "the message", "ZKSL", "translated for", "what to know"});
        // Types and functions use Describers of their own, and each is finished only after all of
        // its groups have asked for descriptions.
        Describer types("GLSL type", text.renamed_types, problems);
        for (const Renamed& group : RenamedTypes()) table += RenamedRow(group, types);
        types.Finish();
        Describer functions("renamed function", text.renamed_functions, problems);
        for (const Renamed& group : RenamedFunctions()) table += RenamedRow(group, functions);
        functions.Finish();
        return table;
    }

    // An int literal one past 32 bits in each place that reads one, refused
    // by every target alike.
    std::string LiteralPlaces() {
        std::string table = Header({"where", "written", "the message"});
        for (const LiteralPlace& row : text.literal_places) {
            std::string what = std::string("the literal '") + row.shown + "'";
            // The shown literal replaces the probe's "$" signs, and every target must refuse it in
            // the same words.
            Taking taking = TargetsTakingAlike(row.probe.Xml(row.shown), row.probe.Files(), what,
                                               row.probe.Definitions());
            if (taking.targets != 0) *problems += what + " translates for " + TargetList(taking.targets) + "\n";
            if (taking.refusal.empty()) *problems += what + " gives no message\n";
            table += Row({row.place, Code(row.shown), Code(taking.refusal)});
        }
        return table;
    }

    std::string Messages() {
        std::string table = Header({"you wrote", "translated for", "the message", "what it means"});
        for (const MessageExample& example : text.messages) {
            // An example with no targets is translated for every target at once, and the first
            // message of that one log is shown.
            int targets = example.targets ? example.targets : ALL_TARGETS;
            ProbeResult result = runner.Translate(example.probe.Xml(example.shown), targets, example.probe.Files());
            if (result.message.empty())
                *problems += std::string("the message example '") + example.shown + "' gives no message\n";
            std::string shown = example.shown;
            // A shown text that begins with "(" is written as plain words; any other text becomes
            // a code span.
            if (shown.empty() || shown[0] != '(') shown = Code(shown);
            table += Row({shown, targets == ALL_TARGETS ? "all" : TargetList(targets),
                          Code(result.message), example.meaning});
        }
        return table;
    }

    const GuideText& text;
    std::vector<Block>* blocks;
    std::string* problems;
    // Both tables ask it for keys, and only PredefinedNames finishes it.
    Describer predefined;  // shared by the two tables of predefined names
    ProbeRunner runner;
    // The drawn rows' files, by path: their lines, none for one that cannot
    // be read.
    std::map<std::string, std::vector<std::string>> drawn_files;
};

// A block's place is one line, "<!-- generated: NAME -->", followed further on by a line that is
// exactly the end marker.
const char* const kBeginMarker = "<!-- generated: ";
const char* const kMarkerEnd = " -->";
const char* const kEndMarker = "<!-- end generated -->";

}  // namespace

bool GenerateGuideBlocks(std::vector<Block>* blocks, std::string* problems) {
    // The generator lives only for this call, and its runner's temporary folder is removed when it
    // ends.
    Generator generator(blocks, problems);
    return generator.Run();
}

std::string FillGuide(const std::string& document, const std::vector<Block>& blocks, std::string* problems) {
    // Blocks are found by name. When two blocks share a name, the later one is used.
    std::map<std::string, const Block*> by_name;
    for (const Block& block : blocks) by_name[block.name] = &block;
    std::set<std::string> filled;
    std::istringstream lines(document);
    std::string filled_document;
    std::string line;
    std::string open;  // the block being replaced
    // The begin and end lines are kept, while everything between them is dropped and the block's
    // text is put in its place. Each output line ends with "\n".
    while (std::getline(lines, line)) {
        if (!open.empty()) {
            if (line != kEndMarker) continue;
            filled_document += line + "\n";
            open.clear();
            continue;
        }
        filled_document += line + "\n";
        size_t begin = std::string(kBeginMarker).size();
        // 4 is the length of " -->". A marker line must end with it exactly, so trailing blanks
        // make the line ordinary text.
        if (line.rfind(kBeginMarker, 0) != 0 || line.size() < begin + 4 ||
            line.compare(line.size() - 4, 4, kMarkerEnd) != 0)
            continue;
        // "<!-- generated: types -->" gives the name "types".
        std::string name = line.substr(begin, line.size() - begin - 4);
        auto found = by_name.find(name);
        if (found == by_name.end()) {
            *problems += "the guide has a generated part '" + name + "' that nothing generates\n";
        } else {
            if (!filled.insert(name).second) *problems += "the guide has the generated part '" + name + "' twice\n";
            filled_document += found->second->text;
        }
        // The part stays open even when its name is unknown, so its old contents are dropped until
        // the end marker and the place is left empty.
        open = name;
    }
    // An unclosed part drops everything after its begin line.
    if (!open.empty()) *problems += "the generated part '" + open + "' has no end marker\n";
    for (const Block& block : blocks)
        if (!filled.count(block.name)) *problems += "the guide has no place for the generated part '" + block.name + "'\n";
    return filled_document;
}

}  // namespace ShaderGuide
