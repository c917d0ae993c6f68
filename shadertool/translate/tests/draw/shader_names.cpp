// shader_names: every word of the languages the targets write
// (language_words.h) given to every target as a local variable, a
// parameter, a global variable and a user function, and the three kinds of
// variable again in the scope of every call the target's text makes. Each
// word, on each target and in each role, is either
// - refused, every message naming its place (a line that holds the word,
//   or a line of the calls), and the refusal is one the rules call for: the
//   word is a word the target's family keeps for itself, or names a
//   function the text calls there, or (for a user function on the GL
//   family, and for a global on ESSL30) a built-in function of the
//   languages the compilers read; or
// - taken, and then the text compiles and links with glslangValidator and
//   draws the value the source means: each variable holds its value, each
//   user function returns 7.0, which no built-in gives, so that a call of
//   the text taken over by one shows, and every call sums to what the
//   calls give.
// Each word is translated alone, in this process; the words a target takes
// go together into one Shader XML per target and role, which is
// translated, compiled and drawn once.
//
// Every word is also the id of a vertex input, of a vertex output and of a
// pixel output on every target: refused with the words "<kind> 'ID' is not
// supported on target 'TARGET'." exactly where IsInterfaceIdRefused says,
// each such refusal one a rule calls for (as above, or the target's
// compiler refuses the text with the id), and otherwise taken, compiled,
// linked and drawn with the value each id carries, in Shader XMLs of as
// many ids as their arrays hold. Besides the words of the lists, the names
// the targets' compilers define as macros are asked in every role.
//
// Usage: shader_names [--keep] [TARGET ...]. The targets are named as the
// tool names one (ESSL20, ..., PSSL), each checked on its own; without a
// name every target is. --keep leaves the Shader XMLs in the scratch folder
// it names. The exit code is 0 only when every word passes.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shadertool/shader_xml/shader_reader.h"
#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/reserved_names.h"
#include "shadertool/translate/tests/draw/draw_file.h"
#include "shadertool/translate/tests/draw/gl_device.h"
#include "shadertool/translate/tests/draw/hlsl_to_glsl.h"
#include "shadertool/translate/tests/driver_test_support.h"
#include "shadertool/translate/tests/glsl_glslang.h"
#include "shadertool/translate/tests/hlsl_glslang.h"
#include "shadertool/translate/tests/language_words.h"
#include "shadertool/translate/tests/snippet_support.h"

namespace {

using namespace ShaderTool;
using ShaderTool::testing::kLanguageWords;
using ShaderTool::testing::LanguageWords;
using ShaderTool::testing::ListHolds;

const int kGLFamily = ESSL20 | ESSL30 | GLSL21 | GLSL31;

// --- The sources ---------------------------------------------------------------

enum class Kind { LOCAL, PARAMETER, GLOBAL, FUNCTION };

struct Role {
    const char* name;
    Kind kind;
    bool calls;  // the calls of the text stand in the variable's scope
};

const Role kRoles[] = {
    {"local variable", Kind::LOCAL, false},
    {"parameter", Kind::PARAMETER, false},
    {"global variable", Kind::GLOBAL, false},
    {"function", Kind::FUNCTION, true},
    {"local variable in the scope of the calls", Kind::LOCAL, true},
    {"parameter in the scope of the calls", Kind::PARAMETER, true},
    {"global variable in the scope of the calls", Kind::GLOBAL, true},
};

// What a user function of the words returns.
constexpr double kUserFunctionValue = 7.0;
// Parameters per function of the parameter roles.
constexpr size_t kParametersPerFunction = 16;

// A call, or an operator the text writes as one, and what it gives: every
// built-in function with every texture kind and way of sampling, and the
// operators and built-ins that a target writes as a call of another name.
struct Call {
    const char* code;
    double value;
    bool essl20;  // ESSL20 takes it
};

const Call kCalls[] = {
    {"abs(-2.0)", 2, true},
    {"acos(1.0)", 0, true},
    // glslang's HLSL front end folds all() and any() of literals wrongly:
    // the constant one (1, 1, 1, 1) stands in one argument.
    {"(all(float2(constants.one.x, 2.0)) ? 1.0 : 0.0)", 1, true},
    {"(any(float2(0.0, constants.one.x)) ? 1.0 : 0.0)", 1, true},
    {"asin(0.0)", 0, true},
    {"atan(0.0)", 0, true},
    {"atan2(0.0, 1.0)", 0, true},
    {"ceil(1.5)", 2, true},
    {"clamp(5.0, 0.0, 1.0)", 1, true},
    {"cos(0.0)", 1, true},
    {"cross(float3(1.0, 0.0, 0.0), float3(0.0, 1.0, 0.0)).z", 1, true},
    {"degrees(0.0)", 0, true},
    {"distance(float2(0.0, 0.0), float2(3.0, 4.0))", 5, true},
    {"dot(float2(1.0, 2.0), float2(3.0, 4.0))", 11, true},
    {"exp(0.0)", 1, true},
    {"exp2(3.0)", 8, true},
    {"floor(2.5)", 2, true},
    {"frac(2.25)", 0.25, true},
    {"length(float2(3.0, 4.0))", 5, true},
    {"lerp(2.0, 6.0, 0.25)", 3, true},
    {"log(1.0)", 0, true},
    {"log2(8.0)", 3, true},
    {"max(1.0, 2.0)", 2, true},
    {"min(1.0, 2.0)", 1, true},
    {"normalize(float2(3.0, 4.0)).x", 0.6, true},
    {"pow(2.0, 3.0)", 8, true},
    {"radians(0.0)", 0, true},
    {"reflect(float2(1.0, -1.0), float2(0.0, 1.0)).y", 1, true},
    {"rsqrt(4.0)", 0.5, true},
    {"saturate(1.5)", 1, true},
    {"sign(-3.0)", -1, true},
    {"sin(0.0)", 0, true},
    {"smoothstep(0.0, 1.0, 0.5)", 0.5, true},
    {"sqrt(9.0)", 3, true},
    {"step(1.0, 2.0)", 1, true},
    {"tan(0.0)", 0, true},
    // The GL family makes a matrix of its components column by column, the
    // others row by row: the matrices here are their own transposes.
    {"(float2(1.0, 0.0) * transpose(float2x2(1.0, 2.0, 2.0, 4.0))).y", 2, false},
    // A product with a matrix, comparisons of vectors, a remainder.
    {"(float2(1.0, 0.0) * float2x2(1.0, 2.0, 2.0, 4.0)).y", 2, true},
    {"((float2(1.0, 2.0) == float2(1.0, 2.0)) ? 1.0 : 0.0)", 1, true},
    {"((float2(1.0, 2.0) != float2(1.0, 3.0)) ? 1.0 : 0.0)", 1, true},
    {"float(7 % 4)", 3, true},
    // Textures are 4 texels wide: u = 0.375 is the middle of the second
    // texel, whose red is 0.375; each face of the cube has its own blue.
    {"sampleTexture(texture.image, float2(0.375, 0.5)).x", 0.375, true},
    {"sampleTexture(texture.sky, float3(1.0, 0.0, 0.0)).z", 0.125, true},
    {"sampleTexture(texture.volume, float3(0.375, 0.5, 0.5)).x", 0.375, false},
    {"sampleTextureLod(texture.image, float2(0.375, 0.5), 0.0).x", 0.375, false},
    {"sampleTextureLod(texture.sky, float3(1.0, 0.0, 0.0), 0.0).z", 0.125, false},
    {"sampleTextureLod(texture.volume, float3(0.375, 0.5, 0.5), 0.0).x", 0.375, false},
    {"sampleTextureGrad(texture.image, float2(0.375, 0.5), float2(0.0, 0.0), float2(0.0, 0.0)).x", 0.375, false},
    {"sampleTextureGrad(texture.sky, float3(1.0, 0.0, 0.0), float3(0.0, 0.0, 0.0), float3(0.0, 0.0, 0.0)).z",
     0.125, false},
    {"sampleTextureGrad(texture.volume, float3(0.375, 0.5, 0.5), float3(0.0, 0.0, 0.0), float3(0.0, 0.0, 0.0)).x",
     0.375, false},
    {"sampleTextureLodOffset(texture.image, float2(0.125, 0.5), 0.0, int2(1, 0)).x", 0.375, false},
    {"sampleTextureLodOffset(texture.volume, float3(0.125, 0.5, 0.5), 0.0, int3(1, 0, 0)).x", 0.375, false},
};

// Compound assignments whose left operands have side effects, which the
// targets that rewrite them write through helper functions: 3 + 1, and
// 3 + 1 + 1.
const char* const kCompoundAssignments =
    "    int zk_a[2];\n    zk_a[0] = 7;\n    zk_a[1] = 9;\n    int zk_i = 0;\n    zk_a[zk_i++] %= 4;\n"
    "    zk_calls += float(zk_a[0] + zk_i);\n"
    "    float2 zk_v[2];\n    zk_v[0] = float2(1.0, 0.0);\n    zk_v[1] = float2(0.0, 1.0);\n    int zk_j = 0;\n"
    "    zk_v[zk_j++] *= float2x2(1.0, 2.0, 2.0, 4.0);\n    zk_calls += zk_v[0].y + float(zk_j) + 1.0;\n";
constexpr double kCompoundAssignmentsValue = 8;

bool TakesCall(const Call& call, int target) { return call.essl20 || target != ESSL20; }

// The calls as statements adding to zk_calls, which they declare.
std::string CallStatements(int target) {
    std::string code = "    float zk_calls = 0.0;\n";
    for (const Call& call : kCalls)
        if (TakesCall(call, target)) code += std::string("    zk_calls += ") + call.code + ";\n";
    return code + kCompoundAssignments;
}

double CallsValue(int target) {
    double value = kCompoundAssignmentsValue;
    for (const Call& call : kCalls)
        if (TakesCall(call, target)) value += call.value;
    return value;
}

struct Source {
    std::string code;
    double total = 0;  // what zk_total comes to
    double calls = 0;  // what zk_calls comes to in main
    int first_call_line = 0, last_call_line = 0;  // the lines of the calls, 0 for none
};

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Adds the calls to the code, noting their lines on the first time.
void AddCalls(Source* source, std::string* code, int target) {
    std::string calls = CallStatements(target);
    int first = LineCount(*code) + 1;
    if (source->first_call_line == 0) {
        source->first_call_line = first;
        source->last_call_line = first + LineCount(calls) - 1;
    }
    *code += calls;
}

// Functions of up to kParametersPerFunction parameters named by the words,
// each returning their sum (and its calls' sum), called with 1.0 each.
std::string ParameterFunctions(Source* source, const std::vector<std::string>& words, bool calls, int target,
                               std::string* uses) {
    std::string code;
    for (size_t first = 0, index = 0; first < words.size(); first += kParametersPerFunction, ++index) {
        size_t end = std::min(words.size(), first + kParametersPerFunction);
        std::string name = "zk_p" + std::to_string(index);
        code += "float " + name + "(";
        std::string sum = "0.0", arguments;
        for (size_t i = first; i < end; ++i) {
            code += (i > first ? ", float " : "float ") + words[i];
            sum += " + " + words[i];
            arguments += i > first ? ", 1.0" : "1.0";
        }
        code += ")\n{\n";
        if (calls) {
            AddCalls(source, &code, target);
            sum += " + zk_calls";
            source->total += CallsValue(target);
        }
        code += "    return " + sum + ";\n}\n\n";
        *uses += "    zk_total += " + name + "(" + arguments + ");\n";
        source->total += static_cast<double>(end - first);
    }
    return code;
}

// The pixel stage's code with the words in the role; it writes
// float4(zk_total, zk_calls, 0, 1).
Source PixelSource(const Role& role, const std::vector<std::string>& words, int target) {
    Source source;
    std::string code, declarations, uses;
    for (const std::string& word : words) {
        switch (role.kind) {
        case Kind::LOCAL: declarations += "    float " + word + " = 1.0;\n"; break;
        case Kind::GLOBAL: code += "float " + word + " = 1.0;\n"; break;
        case Kind::FUNCTION:
            code += "float " + word + "(float zk_x)\n{\n    return 7.0;\n}\n\n";
            uses += "    zk_total += " + word + "(1.0);\n";
            source.total += kUserFunctionValue;
            continue;
        case Kind::PARAMETER: continue;
        }
        uses += "    zk_total += " + word + ";\n";
        source.total += 1;
    }
    if (role.kind == Kind::PARAMETER) code += ParameterFunctions(&source, words, role.calls, target, &uses);
    code += "\nvoid main()\n{\n    float zk_total = 0.0;\n" + declarations;
    if (role.calls && role.kind != Kind::PARAMETER) {
        AddCalls(&source, &code, target);
        source.calls = CallsValue(target);
    } else {
        code += "    float zk_calls = 0.0;\n";
    }
    code += uses + "    output.color = float4(zk_total, zk_calls, 0.0, 1.0);\n}\n";
    source.code = code;
    return source;
}

std::string Number(double value) {
    char text[32];
    snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The Shader XML for one target; ESSL20 has no 3D textures.
std::string ShaderXml(int target, const Source& source) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n  <!-- set one 1 1 1 1 -->\n"
                      "  <!-- expect " + Number(source.total) + " " + Number(source.calls) + " 0 1 -->\n";
    xml += std::string("  <array id=\"info\"><node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"3\"/>") +
           "<node id=\"target\" value=\"" + GetTargetName(target) + "\"/></array>\n";
    xml += "  <array id=\"vertex_input\"><node id=\"position\" semantic=\"POSITION\"/><node id=\"color\" "
           "semantic=\"COLOR\"/><node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/></array>\n";
    xml += "  <array id=\"vertex_output\"><node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/><node "
           "id=\"uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/></array>\n";
    xml += "  <array id=\"pixel_constants\"><node id=\"one\" type=\"FLOAT4\"/></array>\n";
    xml += "  <array id=\"pixel_textures\"><node id=\"image\" type=\"2D\"/><node id=\"sky\" type=\"CUBE\"/>";
    if (target != ESSL20) xml += "<node id=\"volume\" type=\"3D\"/>";
    xml += "</array>\n  <array id=\"pixel_output\"><node id=\"color\"/></array>\n  <array id=\"sources\">\n";
    xml += "    <node type=\"vertex\"><![CDATA[\nvoid main()\n{\n    output.position = input.position;\n"
           "    output.uv = input.uv;\n}\n]]></node>\n";
    xml += "    <node type=\"pixel\"><![CDATA[\n" + source.code + "]]></node>\n  </array>\n</root>\n";
    return xml;
}

// --- What the rules call for -----------------------------------------------------

// Names the compilers define as macros, which the lists of words do not
// hold: GLSL's, its extensions' (and one made up in their form, as a driver
// may define any extension's name) and the HLSL compilers'.
const char* const kMacroNames[] = {
    "GL_ES", "GL_FRAGMENT_PRECISION_HIGH", "GL_EXT_gpu_shader4", "GL_ARB_texture_rectangle",
    "GL_OES_standard_derivatives", "GL_ZK_made_up_extension", "__LINE__", "__FILE__", "__HLSL_VERSION",
    "__SHADER_TARGET_MAJOR", nullptr,
};

// The words of the languages and the macro names, once each, in the order
// of the lists.
std::vector<std::string> AllWords() {
    std::vector<std::string> words = testing::AllLanguageWords();
    std::set<std::string> seen(words.begin(), words.end());
    for (const char* const* name = kMacroNames; *name; ++name)
        if (seen.insert(*name).second) words.push_back(*name);
    return words;
}

bool BeginsWith(const std::string& word, const char* prefix) { return word.compare(0, strlen(prefix), prefix) == 0; }

// Why the target's compilers may read the name as one of their macros;
// empty when they do not. GLSL keeps the names that begin with "GL_" and
// those that hold "__" for them, C and the HLSL compilers those that begin
// with "__".
std::string MacroReason(int target, const std::string& word) {
    if ((target & kGLFamily) && (BeginsWith(word, "GL_") || word.find("__") != std::string::npos))
        return "a name GLSL keeps for its compilers' macros";
    if (!(target & kGLFamily) && BeginsWith(word, "__")) return "a name the HLSL compilers keep for their macros";
    return "";
}

// Whether a word is a keyword, reserved word or type name of a language
// the target's family writes.
bool IsFamilyWord(int target, const std::string& word) {
    for (int i = 0; i < ShaderTool::testing::kLanguageWordCount; ++i)
        if ((kLanguageWords[i].family & target) && ListHolds(kLanguageWords[i].keywords, word.c_str())) return true;
    return false;
}

bool IsFunctionOf(const char* language, const std::string& word) {
    const LanguageWords* words = ShaderTool::testing::FindLanguageWords(language);
    return words && ListHolds(words->functions, word.c_str());
}

// Whether the word is a built-in function of a language of the target's
// family. The ES languages forbid redefining their built-ins, a desktop
// compiler refuses a function of a built-in's parameters with another
// result type, and the compilers keep some built-ins of later versions in
// these dialects (Mesa's ES 3.00 compiler those of ES 1.00 and of its 3D
// texture extension, Mesa the atomic functions everywhere, glslang the
// derivatives in ES 1.00 and the gather, image and barrier functions in ES
// 3.00).
bool IsGLBuiltIn(int target, const std::string& word) {
    static const char* const kTexture3D[] = {"texture3D", "texture3DProj", "texture3DLod", "texture3DProjLod",
                                             nullptr};
    if (!(target & kGLFamily)) return false;
    for (int i = 0; i < ShaderTool::testing::kLanguageWordCount; ++i)
        if (kLanguageWords[i].family == kGLFamily && ListHolds(kLanguageWords[i].functions, word.c_str())) return true;
    return ListHolds(kTexture3D, word.c_str());
}

// The names a target's text calls: every name followed by "(" in the text
// of the calls, but for type names and main.
std::set<std::string> CalledNames(int target, const std::string& text) {
    std::set<std::string> names;
    for (size_t at = 0; at < text.size();) {
        if (!isalpha(static_cast<unsigned char>(text[at])) && text[at] != '_') {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
        std::string name = text.substr(at, end - at);
        if (end < text.size() && text[end] == '(' && name != "main" && !IsFamilyWord(target, name))
            names.insert(name);
        at = end;
    }
    return names;
}

// Why the rules call for refusing the word on the target in the role;
// empty when they do not.
std::string Reason(int target, const Role& role, const std::string& word, const std::set<std::string>& called) {
    if (IsFamilyWord(target, word)) return "a word of the target's languages";
    if (!MacroReason(target, word).empty()) return MacroReason(target, word);
    if (role.calls && role.kind != Kind::FUNCTION && called.count(word)) return "hides a function the text calls";
    if (role.kind == Kind::FUNCTION && called.count(word)) return "named like a function the text calls";
    if (role.kind == Kind::FUNCTION && IsGLBuiltIn(target, word)) return "named like a built-in function";
    // ES 3.00 keeps its built-in functions in the global scope.
    if (role.kind == Kind::GLOBAL && target == ESSL30 &&
        (IsFunctionOf("GLSL ES 3.00", word) || IsFunctionOf("GLSL ES 3.20", word)))
        return "a global in the scope of the built-in functions";
    return "";
}

// --- Translation ----------------------------------------------------------------

// Each error of the log names a line of the source that holds the word or
// calls; empty when so. Where the front end refuses, the messages that
// follow from its first may stand elsewhere.
std::string CheckPlaces(const std::string& log, const std::string& word, const Source& source, bool first_only) {
    std::vector<std::string> lines;
    std::istringstream read(source.code);
    for (std::string line; std::getline(read, line);) lines.push_back(line);
    std::istringstream messages(log);
    for (std::string message; std::getline(messages, message);) {
        if (message.find("rror") == std::string::npos) continue;
        size_t marker = message.find(") error: ");
        size_t open = marker == std::string::npos ? marker : message.rfind('(', marker);
        if (open == std::string::npos) return "a message without a place: " + message;
        int line = atoi(message.c_str() + open + 1);
        bool calls = line >= source.first_call_line && line <= source.last_call_line && source.first_call_line > 0;
        bool holds = line >= 1 && line <= static_cast<int>(lines.size()) &&
                     lines[static_cast<size_t>(line - 1)].find(word) != std::string::npos;
        if (!calls && !holds) return "a message at a line that neither holds the word nor calls: " + message;
        if (first_only) break;
    }
    return "";
}

// --- Drawing ---------------------------------------------------------------------

struct Scratch {
    std::string folder;
    int files = 0;
};

std::string WriteShaderXml(Scratch& scratch, const std::string& xml) {
    std::string path = scratch.folder + "/names" + std::to_string(scratch.files++) + ".xml";
    std::ofstream file(path);
    file << xml;
    file.close();
    return file.good() ? path : "";
}

std::string WriteShaderXml(Scratch& scratch, int target, const Role& role, const std::vector<std::string>& words) {
    return WriteShaderXml(scratch, ShaderXml(target, PixelSource(role, words, target)));
}

// The texts (and marks) of the Shader XMLs drawn right: the same texts
// draw the same, and are not drawn again. The GL family's texts are left
// to one run of glslangValidator over all of them (AllCompileWithGlslang),
// each compiled on its own; the driver links each pair where it draws it.
struct DrawnTexts {
    std::set<std::string> keys;
    int reused = 0;
    std::vector<std::pair<ShaderType, std::string>> gl_texts;
};

// Empty when the Shader XML translates, compiles and links, and draws what
// its marks say on the target; else what went wrong.
std::string CheckXml(draw::Device& device, Scratch& scratch, int target, const std::string& xml,
                     DrawnTexts* drawn = nullptr) {
    std::string path = WriteShaderXml(scratch, xml);
    if (path.empty()) return "cannot write the Shader XML in " + scratch.folder;
    draw::Translation t = draw::Translate(path, target);
    if (t.outcome != draw::Translation::TRANSLATED) return "refused: " + t.log;
    size_t marks_end = xml.find("<array");
    std::string key = t.vertex + '\0' + t.pixel + '\0' + xml.substr(0, marks_end);
    if (drawn && drawn->keys.count(key)) {
        ++drawn->reused;
        return "";
    }
    std::string messages;
    if ((target & kGLFamily) && drawn) {
        drawn->gl_texts.push_back({VERTEX_SHADER, t.vertex});
        drawn->gl_texts.push_back({PIXEL_SHADER, t.pixel});
    } else if ((target & kGLFamily) &&
               !testing::LinksWithGlslang(target, t.vertex.c_str(), t.pixel.c_str(), &messages)) {
        return "glslangValidator refuses the text: " + messages;
    }
    draw::FileReport report = draw::DrawFile(device, path, draw::DrawOptions());
    if (report.Passed()) {
        if (drawn) drawn->keys.insert(key);
        return "";
    }
    std::string lines;
    for (const std::string& line : report.Lines())
        if (line.find(": left out") == std::string::npos) lines += line + "\n";
    return lines;
}

// Empty when the words in the role translate, compile and link, and draw
// what they mean on the target; else what went wrong.
std::string CheckTaken(draw::Device& device, Scratch& scratch, int target, const Role& role,
                       const std::vector<std::string>& words) {
    return CheckXml(device, scratch, target, ShaderXml(target, PixelSource(role, words, target)));
}

// The words of a batch that fail alone, found by halving; at most `limit`.
void FindFailingWords(draw::Device& device, Scratch& scratch, int target, const Role& role,
                      const std::vector<std::string>& words, std::vector<std::string>* failing, size_t limit) {
    if (failing->size() >= limit || words.empty()) return;
    if (words.size() == 1) {
        std::string problem = CheckTaken(device, scratch, target, role, words);
        if (!problem.empty()) failing->push_back(words[0] + ": " + problem);
        return;
    }
    std::vector<std::string> halves[2] = {{words.begin(), words.begin() + words.size() / 2},
                                          {words.begin() + words.size() / 2, words.end()}};
    for (const std::vector<std::string>& half : halves)
        if (!CheckTaken(device, scratch, target, role, half).empty())
            FindFailingWords(device, scratch, target, role, half, failing, limit);
}

// --- The ids ----------------------------------------------------------------------

// A word as the id of a vertex input, a vertex output or a pixel output,
// which the HLSL family writes as it stands, as a member of its stage
// structures, and the GL family after a prefix of its own.
enum IdKind { VERTEX_INPUT_ID, VERTEX_OUTPUT_ID, PIXEL_OUTPUT_ID, kIdKindCount };
const char* const kIdKindNames[kIdKindCount] = {"vertex input", "vertex output", "pixel output"};

// Vertex outputs of words per Shader XML, beside the position and the
// inputs' sum; the pixel outputs are as many as the target draws at once.
constexpr size_t kOutputIdsPerFile = 16;

// As many as the target binds: one on ESSL20 and GLSL21, four on HLSL9
// (Direct3D 9's render targets) and ESSL30 (the draw buffers OpenGL ES 3.0
// guarantees), eight elsewhere.
size_t PixelOutputsPerFile(int target) {
    if (target == ESSL20 || target == GLSL21) return 1;
    return target == HLSL9 || target == ESSL30 ? 4 : 8;
}

// The inputs of the fullest vertex format, each with its id where no word
// takes it and what the vertex stage makes of it ("%s" stands for the
// input), which every vertex of the quad gives alike: its corners are
// (+-1, +-1, 0, 1). Each input adds a value of its own weight to the sum
// the vertex stage hands on, so that an input read in another's place
// shows.
struct InputSlot {
    const char* semantic;
    const char* id;
    const char* reading;
    double value;
};
const InputSlot kInputSlots[] = {
    {"POSITION", "zk_position", "abs(%s.x) + abs(%s.y)", 2},
    {"COLOR", "zk_color", "(%s.x + %s.w) * 2.0", 4},
    {"TEXTURE_COORDINATE_0", "zk_uv", "abs(%s.x * 2.0 - 1.0) * 4.0", 4},
    {"NORMAL", "zk_normal", "%s.z * 8.0", 8},
    {"TANGENT", "zk_tangent", "%s.x * 16.0", 16},
    {"BITANGENT", "zk_bitangent", "abs(%s.y) * 32.0", 32},
    {"4_BONE_INDICES", "zk_bones", "float(%s.w) * 64.0", 192},
    {"4_BONE_WEIGHTS", "zk_weights", "%s.x * 128.0", 64},
};
constexpr size_t kInputSlotCount = sizeof kInputSlots / sizeof kInputSlots[0];

// Whether the source can name the id after `input.` or `output.`: ZKSL's
// keywords and reserved words (the test's own list) it cannot, and such an
// id is refused on every target before any code is read.
bool Nameable(const std::string& word) { return !testing::IsZKSLWord(word.c_str()); }

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The ids of one Shader XML, by kind.
struct IdFile {
    std::vector<std::string> ids[kIdKindCount];
};

// The vertex inputs by slot: a nameable word takes the POSITION slot, which
// the stage must read, the other words the rest in order, and the slots
// left keep their own ids. At most one slot's worth of words that cannot
// be named fewer than the slots.
std::vector<std::string> InputIds(const std::vector<std::string>& words) {
    std::vector<std::string> ids;
    for (const InputSlot& slot : kInputSlots) ids.push_back(slot.id);
    std::vector<std::string> rest = words;
    auto nameable = std::find_if(rest.begin(), rest.end(), Nameable);
    if (nameable != rest.end()) {
        ids[0] = *nameable;
        rest.erase(nameable);
    }
    for (size_t i = 0; i < rest.size() && i + 1 < ids.size(); ++i) ids[i + 1] = rest[i];
    return ids;
}

std::vector<std::string> PixelOutputIds(const IdFile& file) {
    const std::vector<std::string>& words = file.ids[PIXEL_OUTPUT_ID];
    return words.empty() ? std::vector<std::string>{"zk_color"} : words;
}

// The two stages' code and what every pixel output draws: the vertex stage
// hands on the inputs' sum, and k for the k-th output of a word, which the
// pixel stage weighs by k again (so that two outputs read in each other's
// place lower the sum); the j-th pixel output writes (sum of the outputs,
// sum of the inputs, j, 1). An id that cannot be named is left unread and
// unset.
struct IdSources {
    std::string vertex, pixel, marks;
};

IdSources MakeIdSources(const IdFile& file) {
    IdSources sources;
    std::vector<std::string> inputs = InputIds(file.ids[VERTEX_INPUT_ID]);
    std::string vertex = "void main()\n{\n    output.zk_position = input." + inputs[0] + ";\n    output.zk_in = 0.0";
    double inputs_sum = 0, total = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!Nameable(inputs[i])) continue;
        vertex += " + " + ReplaceAll(kInputSlots[i].reading, "%s", "input." + inputs[i]);
        inputs_sum += kInputSlots[i].value;
    }
    vertex += ";\n";
    std::string pixel = "void main()\n{\n    float zk_total = 0.0;\n";
    int k = 0;
    for (const std::string& id : file.ids[VERTEX_OUTPUT_ID]) {
        if (!Nameable(id)) continue;
        std::string weight = std::to_string(++k) + ".0";
        vertex += "    output." + id + " = " + weight + ";\n";
        pixel += "    zk_total += input." + id + " * " + weight + ";\n";
        total += k * k;
    }
    int j = 0;
    for (const std::string& id : PixelOutputIds(file)) {
        std::string index = std::to_string(++j);
        sources.marks += "  <!-- expect " + Number(total) + " " + Number(inputs_sum) + " " + index + " 1 -->\n";
        if (Nameable(id)) pixel += "    output." + id + " = float4(zk_total, input.zk_in, " + index + ".0, 1.0);\n";
    }
    sources.vertex = vertex + "}\n";
    sources.pixel = pixel + "}\n";
    return sources;
}

std::string IdsXml(int target, const IdFile& file) {
    IdSources sources = MakeIdSources(file);
    std::string xml = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n" + sources.marks;
    xml += std::string("  <array id=\"info\"><node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"3\"/>") +
           "<node id=\"target\" value=\"" + GetTargetName(target) + "\"/></array>\n  <array id=\"vertex_input\">";
    std::vector<std::string> inputs = InputIds(file.ids[VERTEX_INPUT_ID]);
    for (size_t i = 0; i < inputs.size(); ++i)
        xml += "<node id=\"" + inputs[i] + "\" semantic=\"" + kInputSlots[i].semantic + "\"/>";
    xml += "</array>\n  <array id=\"vertex_output\"><node id=\"zk_position\" type=\"FLOAT4\" semantic=\"POSITION\"/>"
           "<node id=\"zk_in\" type=\"FLOAT\" semantic=\"TEXTURE_COORDINATE\"/>";
    for (const std::string& id : file.ids[VERTEX_OUTPUT_ID])
        xml += "<node id=\"" + id + "\" type=\"FLOAT\" semantic=\"TEXTURE_COORDINATE\"/>";
    xml += "</array>\n  <array id=\"pixel_output\">";
    for (const std::string& id : PixelOutputIds(file)) xml += "<node id=\"" + id + "\"/>";
    xml += "</array>\n  <array id=\"sources\">\n    <node type=\"vertex\"><![CDATA[\n" + sources.vertex +
           "]]></node>\n    <node type=\"pixel\"><![CDATA[\n" + sources.pixel + "]]></node>\n  </array>\n</root>\n";
    return xml;
}

// The stages whose texts write ids of the kind: the vertex outputs are
// both stages' structures.
std::vector<ShaderType> StagesWriting(IdKind kind) {
    if (kind == VERTEX_INPUT_ID) return {VERTEX_SHADER};
    if (kind == PIXEL_OUTPUT_ID) return {PIXEL_SHADER};
    return {VERTEX_SHADER, PIXEL_SHADER};
}

// Each stage's outcome for a Shader XML of one id, translated here.
struct IdOutcome {
    std::string problem;  // empty when the file could be made and read
    std::vector<std::pair<ShaderType, testing::Outcome>> stages;
};

IdOutcome TranslateId(int target, IdKind kind, const std::string& id) {
    IdFile file;
    file.ids[kind].push_back(id);
    IdOutcome result;
    Log log;
    ShaderReader reader(log);
    if (!reader.ReadShaderXMLFromMemory(IdsXml(target, file).c_str(), true)) {
        result.problem = "the Shader XML of the id cannot be read: " + std::string(log.GetText());
        return result;
    }
    IdSources sources = MakeIdSources(file);
    for (ShaderType stage : StagesWriting(kind)) {
        const std::string& code = stage == VERTEX_SHADER ? sources.vertex : sources.pixel;
        result.stages.push_back({stage, testing::TranslateSnippet(reader.GetShaderInfo(), target, HLSL11_DEFAULT,
                                                                  stage, code)});
    }
    return result;
}

// Empty when the target's compiler refuses a text of the id, or a rule
// says it may: the texts of a stand-in id, with the id in its place.
std::string CheckIdRefusalIsCalledFor(int target, IdKind kind, const std::string& id) {
    if (IsFamilyWord(target, id) || !MacroReason(target, id).empty()) return "";
    const std::string stand_in = "zk_stand_in";
    IdOutcome outcome = TranslateId(target, kind, stand_in);
    if (!outcome.problem.empty()) return outcome.problem;
    for (const auto& stage : outcome.stages) {
        if (!stage.second.translated) return "the stand-in id is refused: " + stage.second.log;
        std::string text = ReplaceAll(stage.second.text, stand_in, id), messages;
        int limit = -1;
        bool compiles = (target & kGLFamily)
                            ? testing::CompilesWithGlslang(target, stage.first, text.c_str(), &messages, &limit)
                            : testing::CompilesAsHLSL(target, stage.first, text.c_str(), &messages, false, &limit);
        // Where a limit of glslang's stands in the way, it has not said.
        if (!compiles || limit >= 0) return "";
    }
    return "refused, though no rule calls for it and glslangValidator takes the texts with it";
}

// How the id of the kind fared alone on the target: taken, refused as the
// rules say, or what went wrong.
struct IdVerdict {
    bool taken = false;
    std::string problem;
};

IdVerdict CheckIdAlone(int target, IdKind kind, const std::string& id) {
    IdVerdict verdict;
    // The reader refuses such an id before any target is asked.
    if (id[0] == '_') return verdict;
    IdOutcome outcome = TranslateId(target, kind, id);
    if (!outcome.problem.empty()) {
        verdict.problem = outcome.problem;
        return verdict;
    }
    // No code can name a word of ZKSL: such an id is refused on every
    // target before any code is read.
    bool refused = !Nameable(id) || IsInterfaceIdRefused(target, id.c_str());
    std::string message = std::string("Error: ") + kIdKindNames[kind] + " '" + id + "' " +
                          (Nameable(id) ? std::string("is not supported on target '") + GetTargetName(target) + "'."
                                        : std::string("is a word of ZKSL, which the code cannot name.")) +
                          "\n";
    verdict.taken = true;
    for (const auto& stage : outcome.stages) {
        const testing::Outcome& o = stage.second;
        const char* name = stage.first == VERTEX_SHADER ? "vertex stage" : "pixel stage";
        if (!o.parsed && o.interface_holds) {
            verdict.problem = std::string("the front end refuses the ") + name + ": " + o.log;
        } else if (refused && (o.translated || o.log != message)) {
            verdict.problem = std::string("the ") + name + " is not refused with \"" +
                              message.substr(0, message.size() - 1) + "\" alone: " +
                              (o.translated ? "translated" : o.log);
        } else if (!refused && !o.translated) {
            verdict.problem = std::string("the ") + name + " is refused: " + o.log;
        }
        if (!o.translated) verdict.taken = false;
        if (!verdict.problem.empty()) return verdict;
    }
    if (refused && Nameable(id)) verdict.problem = CheckIdRefusalIsCalledFor(target, kind, id);
    return verdict;
}

// The taken ids in Shader XMLs of as many as their arrays hold (the code
// can name every taken id).
std::vector<IdFile> IdFiles(const std::vector<std::string> (&taken)[kIdKindCount], size_t pixel_outputs) {
    const size_t per_file[kIdKindCount] = {kInputSlotCount, kOutputIdsPerFile, pixel_outputs};
    size_t used[kIdKindCount] = {};
    std::vector<IdFile> files;
    auto left = [&] {
        for (int kind = 0; kind < kIdKindCount; ++kind)
            if (used[kind] < taken[kind].size()) return true;
        return false;
    };
    while (left()) {
        IdFile file;
        for (int kind = 0; kind < kIdKindCount; ++kind)
            for (size_t i = 0; i < per_file[kind] && used[kind] < taken[kind].size(); ++i)
                file.ids[kind].push_back(taken[kind][used[kind]++]);
        files.push_back(file);
    }
    return files;
}

// The ids of a file that fail alone, found by halving; at most `limit`.
void FindFailingIds(draw::Device& device, Scratch& scratch, int target, const IdFile& file,
                    std::vector<std::string>* failing, size_t limit) {
    std::vector<std::pair<IdKind, std::string>> ids;
    for (int kind = 0; kind < kIdKindCount; ++kind)
        for (const std::string& id : file.ids[kind]) ids.push_back({IdKind(kind), id});
    if (failing->size() >= limit || ids.empty()) return;
    std::string problem = CheckXml(device, scratch, target, IdsXml(target, file));
    if (problem.empty()) return;
    if (ids.size() == 1) {
        failing->push_back(std::string(kIdKindNames[ids[0].first]) + " '" + ids[0].second + "': " + problem);
        return;
    }
    IdFile halves[2];
    for (size_t i = 0; i < ids.size(); ++i)
        halves[i < ids.size() / 2 ? 0 : 1].ids[ids[i].first].push_back(ids[i].second);
    for (const IdFile& half : halves) FindFailingIds(device, scratch, target, half, failing, limit);
}

// Every word as each kind of id on the target: alone, then the ids taken
// together.
int CheckIds(draw::Device& device, Scratch& scratch, int target, const std::vector<std::string>& words) {
    const char* target_name = GetTargetName(target);
    std::vector<std::string> taken[kIdKindCount];
    int failures = 0, refused[kIdKindCount] = {};
    for (int kind = 0; kind < kIdKindCount; ++kind)
        for (const std::string& word : words) {
            IdVerdict verdict = CheckIdAlone(target, IdKind(kind), word);
            if (verdict.taken) taken[kind].push_back(word);
            if (!verdict.taken) ++refused[kind];
            if (verdict.problem.empty()) continue;
            ++failures;
            printf("%s %s id '%s': %s\n", target_name, kIdKindNames[kind], word.c_str(), verdict.problem.c_str());
        }
    std::vector<IdFile> files = IdFiles(taken, PixelOutputsPerFile(target));
    DrawnTexts drawn;
    std::vector<const IdFile*> failed;
    for (const IdFile& file : files) {
        std::string problem = CheckXml(device, scratch, target, IdsXml(target, file), &drawn);
        if (problem.empty()) continue;
        printf("%s ids: the ids taken together fail:\n%s", target_name, problem.c_str());
        failed.push_back(&file);
    }
    std::string messages;
    if (!testing::AllCompileWithGlslang(target, drawn.gl_texts, &messages)) {
        printf("%s ids: glslangValidator refuses texts of the ids taken:\n%s", target_name, messages.c_str());
        // Each file again, on its own.
        failed.clear();
        for (const IdFile& file : files) failed.push_back(&file);
    }
    size_t failing_ids = 0;
    for (const IdFile* file : failed) {
        std::vector<std::string> failing;
        FindFailingIds(device, scratch, target, *file, &failing, 20);
        for (const std::string& line : failing) printf("  %s\n", line.c_str());
        failing_ids += failing.size();
    }
    if (!failed.empty()) failures += std::max<int>(1, static_cast<int>(failing_ids));
    for (int kind = 0; kind < kIdKindCount; ++kind)
        printf("%s %s id: %zu taken, %d refused%s\n", target_name, kIdKindNames[kind], taken[kind].size(),
               refused[kind], failures ? ", FAILED" : "");
    printf("%s ids: %zu Shader XMLs, %d of them with the texts of another\n", target_name, files.size(), drawn.reused);
    return failures;
}

// --- The run ---------------------------------------------------------------------

struct TargetRun {
    int target = 0;
    ShaderInfo info;
    std::set<std::string> called;
};

// The file's declarations and the names the text calls, from the text of a
// user-function source without words.
bool PrepareTarget(Scratch& scratch, int target, TargetRun* run, std::string* problem) {
    run->target = target;
    std::string path = WriteShaderXml(scratch, target, kRoles[3], {});
    draw::Translation t = draw::Translate(path, target);
    if (t.outcome != draw::Translation::TRANSLATED) {
        *problem = "the source without words does not translate: " + t.log;
        return false;
    }
    run->info = t.info;
    run->called = CalledNames(target, t.pixel);
    return true;
}

// One target and role: each word alone, then the words taken together.
int CheckRole(draw::Device& device, Scratch& scratch, const TargetRun& run, const Role& role,
              const std::vector<std::string>& words) {
    const char* target_name = GetTargetName(run.target);
    std::vector<std::string> taken;
    int failures = 0, refused = 0;
    for (const std::string& word : words) {
        Source source = PixelSource(role, {word}, run.target);
        testing::Outcome outcome = testing::TranslateSnippet(run.info, run.target, HLSL11_DEFAULT, PIXEL_SHADER,
                                                             source.code);
        if (outcome.translated) {
            taken.push_back(word);
            continue;
        }
        ++refused;
        std::string problem = CheckPlaces(outcome.log, word, source, !outcome.parsed);
        // The front end refuses ZKSL's own words, and names it resolves
        // otherwise, before any target is asked.
        if (problem.empty() && outcome.parsed && Reason(run.target, role, word, run.called).empty())
            problem = "refused, though no rule calls for it: " + outcome.log;
        if (problem.empty()) continue;
        ++failures;
        printf("%s %s '%s': %s\n", target_name, role.name, word.c_str(), problem.c_str());
    }
    std::string problem = CheckTaken(device, scratch, run.target, role, taken);
    if (!problem.empty()) {
        std::vector<std::string> failing;
        FindFailingWords(device, scratch, run.target, role, taken, &failing, 20);
        printf("%s %s: the %zu words taken fail together:\n%s", target_name, role.name, taken.size(),
               problem.c_str());
        for (const std::string& line : failing) printf("  %s\n", line.c_str());
        failures += std::max<int>(1, static_cast<int>(failing.size()));
    }
    printf("%s %s: %zu taken, %d refused%s\n", target_name, role.name, taken.size(), refused,
           failures ? ", FAILED" : "");
    return failures;
}

}  // namespace

// The bit of a single target's name; 0 for anything else.
static int SingleTargetNamed(const char* name) {
    for (const TargetDescription& description : kTargets)
        if (strcmp(name, description.name) == 0) return description.bit;
    return 0;
}

int main(int argc, char** argv) {
    bool keep = false;
    int targets = 0;
    for (int i = 1; i < argc; ++i) {
        int target = SingleTargetNamed(argv[i]);
        if (strcmp(argv[i], "--keep") == 0) {
            keep = true;
        } else if (target) {
            targets |= target;
        } else {
            fputs("Usage: shader_names [--keep] [TARGET ...]\n", stderr);
            return 2;
        }
    }
    if (targets == 0) targets = ALL_TARGETS;
    std::string missing = draw::FindHLSLConverters();
    std::unique_ptr<draw::Device> device = missing.empty() ? draw::Device::Open(&missing) : nullptr;
    if (!device) {
        printf("shader_names: %s\n", missing.c_str());
        return 1;
    }
    testing::SetUpEngineForDriverTests();
    char pattern[] = "/tmp/zk-shader-names-XXXXXX";
    if (!mkdtemp(pattern)) {
        puts("shader_names: cannot make a scratch folder");
        return 1;
    }
    Scratch scratch;
    scratch.folder = pattern;
    std::vector<std::string> words = AllWords();
    int failures = 0, checked = 0;
    for (const TargetDescription& description : kTargets) {
        if (!(targets & description.bit)) continue;
        ++checked;
        TargetRun run;
        std::string problem;
        if (!PrepareTarget(scratch, description.bit, &run, &problem)) {
            printf("%s: %s\n", description.name, problem.c_str());
            ++failures;
            continue;
        }
        for (const Role& role : kRoles) failures += CheckRole(*device, scratch, run, role, words);
        failures += CheckIds(*device, scratch, description.bit, words);
    }
    printf("%zu words, %zu roles and %d kinds of id, %d targets: %d failures\n", words.size(),
           sizeof kRoles / sizeof kRoles[0], static_cast<int>(kIdKindCount), checked, failures);
    if (keep || failures)
        printf("the Shader XMLs are kept in %s\n", scratch.folder.c_str());
    else
        std::filesystem::remove_all(scratch.folder);
    return failures == 0 ? 0 : 1;
}
