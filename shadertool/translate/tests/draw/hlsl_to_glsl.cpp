/*
 * Turns a vertex and a pixel HLSL text into a GLSL pair that a GL driver can link, using shell
 * tools and text edits. ConvertHLSLPair first rewrites the HLSL for the target: PSSL names, the
 * Shader Model 3 position, sampler types and the face input. ConvertStage then writes each stage
 * into a scratch folder, runs glslangValidator to get SPIR-V and runs spirv-cross to get GLSL 4.50
 * back. LocateVaryings reads locations from the semantics in the rewritten HLSL, and
 * MatchInterface applies them to each stage's GLSL and gives each stage's uniform blocks a name of
 * its own, after which reserved names are renamed. The only state shared between calls is the
 * scratch folder, made on first use and removed at exit.
 */
#include "shadertool/translate/tests/draw/hlsl_to_glsl.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "shadertool/frontend/shader_info.h"
#include "shadertool/translate/tests/driver_test_support.h"
#include "shadertool/translate/tests/hlsl_glslang.h"

namespace ShaderTool {
namespace draw {

namespace {

// Runs a command through the shell; its output (both streams) goes to
// `output`. True when it exits with 0.
bool Run(const std::string& command, std::string* output) {
    // Cleared first, so that when popen fails the caller sees no output left over from an earlier
    // run.
    output->clear();
    // Standard error is sent into the pipe as well, so a tool's error messages end up in `output`.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return false;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, count);
    // pclose gives the command's wait status, which is 0 only when the shell exited normally with
    // 0; any other status, or a failed pclose, counts as failure.
    return pclose(pipe) == 0;
}

// A folder for the converters' files, made once and removed at exit.
const std::string& ScratchFolder() {
    // Static, so every call returns the same folder, and the exit handler can read it without
    // capturing it.
    static std::string folder;
    if (folder.empty()) {
        char pattern[] = "/tmp/zk-shader-draw-XXXXXX";
        // mkdtemp fills in the XXXXXX in place and creates the folder; when it fails `folder`
        // stays empty, and ConvertStage reports that.
        if (mkdtemp(pattern)) folder = pattern;
        // Removes the folder and every stage file in it when the process exits; the result of the
        // removal is ignored.
        atexit([] {
            if (!folder.empty()) {
                std::string ignored;
                Run("rm -rf '" + folder + "'", &ignored);
            }
        });
    }
    return folder;
}

bool WriteText(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    // The write must be complete and the close must succeed too, since closing flushes buffered
    // data and can fail.
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The next search starts past the inserted text, so a `to` that contains `from` is not
    // replaced again: ReplaceAll("ab", "a", "aa") gives "aab".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool IsNameCharacter(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Replaces `from` where it stands as a whole name, not as a part of one.
std::string ReplaceName(std::string text, const std::string& from, const std::string& to) {
    // ReplaceName("xfoo foo", "foo", "bar") skips the first match, which follows x, and gives
    // "xfoo bar"; because '_' is a name character, "_foo" and "foo_1" are also left alone.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        bool whole = (at == 0 || !IsNameCharacter(text[at - 1])) &&
                     (at + from.size() == text.size() || !IsNameCharacter(text[at + from.size()]));
        if (!whole) {
            at += from.size();
            continue;
        }
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

std::string FirstLines(const std::string& text, int lines) {
    size_t end = 0;
    for (int i = 0; i < lines; ++i) {
        end = text.find('\n', end);
        // When the text has fewer than `lines` lines, the whole text is returned;
        // FirstLines("a\nb\nc", 2) gives "a\nb\n".
        if (end == std::string::npos) return text;
        ++end;
    }
    return text.substr(0, end);
}

// One stage: HLSL text to GLSL 4.50 text.
bool ConvertStage(int target, bool vertex_stage, const std::string& hlsl, std::string* glsl, std::string* error,
                  bool* text_refused) {
    const std::string& folder = ScratchFolder();
    if (folder.empty()) {
        *error = "cannot make a scratch folder";
        return false;
    }
    // The file names carry the stage, so the pixel stage's files do not overwrite the vertex
    // stage's in the shared folder.
    std::string stage = vertex_stage ? "vert" : "frag";
    std::string source = folder + "/stage." + stage + ".hlsl";
    std::string binary = folder + "/stage." + stage + ".spv";
    std::string result = folder + "/stage." + stage + ".glsl";
    // The GL_ macro names are undefined ahead of the text before glslang reads it.
    if (!WriteText(source, testing::UndefineGLSLMacros(hlsl))) {
        *error = "cannot write " + source;
        return false;
    }
    std::string output;
    // -D reads the file as HLSL, -V writes SPIR-V, -e names the entry point main and -S gives the
    // stage; only HLSL9 texts get glslang's DX9 compatibility.
    std::string compile = "glslangValidator -D -V -e main -S " + stage +
                          (target == HLSL9 ? " --hlsl-dx9-compatible" : "") + " -o '" + binary + "' '" + source + "'";
    // Only the tools' refusals set text_refused; failing to make the folder or write the file
    // leaves it false. The message keeps at most the first six lines of the tool's output.
    if (!Run(compile, &output)) {
        *error = std::string(vertex_stage ? "the vertex" : "the pixel") +
                 " text is refused by glslang's HLSL front end: " + FirstLines(output, 6);
        *text_refused = true;
        return false;
    }
    // A missing result file is reported in the same way as spirv-cross failing.
    if (!Run("spirv-cross --version 450 --no-es --force-temporary --output '" + result + "' '" + binary + "'", &output) ||
        !testing::ReadWholeFile(result, glsl)) {
        *error = "spirv-cross cannot write GLSL for the " + std::string(vertex_stage ? "vertex" : "pixel") +
                 " stage: " + FirstLines(output, 6);
        *text_refused = true;
        return false;
    }
    return true;
}

}  // namespace

std::string FindHLSLConverters() {
    std::string output;
    // Each tool is run only to see whether the shell finds it.
    if (!Run("glslangValidator --version", &output))
        return "glslangValidator is not installed (Debian package glslang-tools, see scripts/install-deps)";
    // spirv-cross --help may exit with a nonzero status, so a usage text in its output also counts
    // as the tool being present.
    if (!Run("spirv-cross --help", &output) && output.find("Usage") == std::string::npos)
        return "spirv-cross is not installed (Debian package spirv-cross, see scripts/install-deps)";
    return "";
}

// As a preprocessor's macros would: names of the file's own that hold one
// (a constant `ConstantBuffer` is written `_const_ConstantBuffer`) keep it.
std::string RenamePSSLToHLSL(const std::string& text) {
    std::string renamed = text;
    // The names are replaced in table order, each as a whole name, so a later entry sees the text
    // as the earlier entries left it.
    for (int i = 0; i < testing::kPSSLNameCount; ++i)
        renamed = ReplaceName(renamed, testing::kPSSLNames[i].pssl, testing::kPSSLNames[i].hlsl);
    return renamed;
}

std::string ReadSM3VertexPositionAsSVPosition(const std::string& text) {
    // Only the VertexOutput structure changes: `float4 pos : POSITION;` becomes `float4 pos :
    // SV_Position;`. POSITION elsewhere, or written without the blank before it and the ';' after
    // it, is left alone.
    size_t start = text.find("struct VertexOutput\n{");
    if (start == std::string::npos) return text;
    size_t end = text.find("};", start);
    std::string structure = text.substr(start, end - start);
    return text.substr(0, start) + ReplaceAll(structure, " : POSITION;", " : SV_Position;") + text.substr(end);
}

std::string TypeSM3Samplers(const std::string& text, const std::vector<SamplerKind>& samplers) {
    std::string typed = text;
    for (const SamplerKind& sampler : samplers) {
        // Kind 2 is a cube, 1 a 3D texture and anything else 2D; for id `d` and kind 1, `sampler
        // _tex_d :` becomes `sampler3D _tex_d :`.
        const char* type = sampler.kind == 2 ? "samplerCUBE" : sampler.kind == 1 ? "sampler3D" : "sampler2D";
        typed = ReplaceAll(typed, "sampler _tex_" + sampler.id + " :", std::string(type) + " _tex_" + sampler.id + " :");
    }
    return typed;
}

std::string ReadFacingAsFrontFace(const std::string& text, const std::string& declaration) {
    // Without the declaration the reads are left alone, since `_facing_front` would not exist.
    if (text.find(declaration) == std::string::npos) return text;
    // Each read becomes a float expression again, so code that uses the face as a number keeps its
    // type: 1 on a front face, -1 on a back one.
    std::string read = ReplaceAll(text, "input._facing", "(input._facing_front ? 1.0f : -1.0f)");
    return ReplaceAll(read, declaration, "bool _facing_front : SV_IsFrontFace;");
}

namespace {

// "layout(location = 3) flat in ivec2 input_cell;" taken apart: the
// qualifiers after the layout, the direction, the type and the name.
struct Varying {
    std::string qualifiers, direction, type, name;
};

bool ReadVarying(const std::string& line, Varying* varying) {
    const std::string layout = "layout(location = ";
    if (line.compare(0, layout.size(), layout) != 0 || line.empty() || line.back() != ';') return false;
    std::istringstream words(line.substr(line.find(") ") + 2, std::string::npos));
    std::string word;
    while (words >> word && word != "in" && word != "out") varying->qualifiers += word + " ";
    varying->direction = word;
    words >> varying->type >> varying->name;
    if (varying->name.empty()) return false;
    varying->name.pop_back();  // the ';'
    // A layout line without in or out, such as a uniform, is refused.
    return varying->direction == "in" || varying->direction == "out";
}

// "layout(binding = 0, std140) uniform Constants": a block's first line.
bool IsBlockLine(const std::string& line, size_t* name_at) {
    // Takes the last "uniform " on the line, which must stand at the start or after a blank.
    size_t at = line.rfind("uniform ");
    if (at == std::string::npos || (at != 0 && line[at - 1] != ' ')) return false;
    *name_at = at + 8;
    // `layout(binding = 0, std140) uniform Constants` is a block line, but `uniform sampler2D t;`
    // is not, because a blank and ';' follow the word after uniform.
    return line.find_first_of(" ;", *name_at) == std::string::npos;
}

}  // namespace

namespace {

// The members of the structure `name` in an HLSL text, each with its type
// and semantic: "\tfloat3x3 frame : TEXCOORD0;".
struct Member {
    std::string type, id, semantic;
};

std::vector<Member> ReadStructure(const std::string& hlsl, const std::string& name) {
    std::vector<Member> members;
    // The structure must be written as `struct NAME`, a newline, `{` and a newline; otherwise no
    // members are found.
    size_t start = hlsl.find("struct " + name + "\n{\n");
    if (start == std::string::npos) return members;
    size_t end = hlsl.find("};", start);
    std::istringstream lines(hlsl.substr(start, end == std::string::npos ? std::string::npos : end - start));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        Member m;
        std::string colon;
        // Only lines of exactly the shape `type id : semantic;` count; a member without a
        // semantic, or with the colon joined to a word, is skipped.
        if (words >> m.type >> m.id >> colon >> m.semantic && colon == ":" && m.semantic.back() == ';') {
            m.semantic.pop_back();
            members.push_back(m);
        }
    }
    return members;
}

// The number after `name` in a semantic ("TEXCOORD3" of TEXCOORD), or -1.
int SemanticNumber(const std::string& semantic, const std::string& name) {
    // SemanticNumber("TEXCOORD3", "TEXCOORD") is 3, while "TEXCOORD" alone, "TEXCOORDX" and
    // "COLOR1" give -1, so a semantic without a number gets no location.
    if (semantic.compare(0, name.size(), name) != 0 || semantic.size() == name.size()) return -1;
    for (size_t i = name.size(); i < semantic.size(); ++i)
        if (!isdigit(static_cast<unsigned char>(semantic[i]))) return -1;
    return std::atoi(semantic.c_str() + name.size());
}

// The places a member takes: a matrix one per row ("float3x3"), as in GL.
int Rows(const std::string& type) {
    size_t x = type.find('x');
    // The single digit before the 'x' is the row count: float3x3 gives 3, float4x2 gives 4, and
    // float2, or any type without such a digit, gives 1.
    return x != std::string::npos && x > 0 && isdigit(static_cast<unsigned char>(type[x - 1])) ? type[x - 1] - '0' : 1;
}

}  // namespace

VaryingLocations LocateVaryings(const std::string& vertex_hlsl, const std::string& pixel_hlsl) {
    std::vector<Member> outputs = ReadStructure(vertex_hlsl, "VertexOutput");
    std::vector<Member> inputs = ReadStructure(pixel_hlsl, "PixelInput");
    // Both stages' members are counted together, so both stages agree on where the colours start
    // even when only one of them has a given coordinate; the pointers stay valid because neither
    // vector changes after this.
    std::vector<const Member*> both;
    for (const Member& m : outputs) both.push_back(&m);
    for (const Member& m : inputs) both.push_back(&m);
    // Texture coordinates first, then the colours past every coordinate's
    // rows, then the rest.
    int colors = 0;
    for (const Member* m : both) {
        int number = SemanticNumber(m->semantic, "TEXCOORD");
        // `colors` is where COLOR0 goes: past the last row of every TEXCOORD member.
        if (number >= 0) colors = std::max(colors, number + Rows(m->type));
    }
    VaryingLocations locations;
    locations.first_free = colors;
    auto locate = [&](const Member& m) {
        int coordinate = SemanticNumber(m.semantic, "TEXCOORD"), color = SemanticNumber(m.semantic, "COLOR");
        // With `float3x3 frame : TEXCOORD0` and `float4 tint : COLOR1`, colors is 3, tint goes to
        // 4 and first_free ends at 5; a member with neither semantic, such as SV_Position, gets -1
        // and no map entry.
        return coordinate >= 0 ? coordinate : color >= 0 ? colors + color : -1;
    };
    for (const Member* m : both)
        if (locate(*m) >= 0) locations.first_free = std::max(locations.first_free, locate(*m) + Rows(m->type));
    for (const Member& m : outputs)
        if (locate(m) >= 0) locations.vertex_outputs[m.id] = locate(m);
    for (const Member& m : inputs)
        if (locate(m) >= 0) locations.pixel_inputs[m.id] = locate(m);
    return locations;
}

std::string MatchInterface(const std::string& glsl, bool vertex_stage, const VaryingLocations& locations,
                           const char* suffix) {
    // glslang names vertex outputs `_entryPointOutput_` and pixel inputs `input_`, each followed
    // by the structure member's id, so the rest of the name is the key into the maps.
    const std::string prefix = vertex_stage ? "_entryPointOutput_" : "input_";
    const char* direction = vertex_stage ? "out" : "in";
    const std::map<std::string, int>& placed = vertex_stage ? locations.vertex_outputs : locations.pixel_inputs;
    std::istringstream lines(glsl);
    std::string line, text;
    int unmatched = 0;
    while (std::getline(lines, line)) {
        Varying v;
        size_t name_at = 0;
        // Only varyings of this stage's direction that carry the prefix are moved; any other line
        // is kept as it was, apart from block lines.
        if (ReadVarying(line, &v) && v.direction == direction && v.name.compare(0, prefix.size(), prefix) == 0) {
            auto found = placed.find(v.name.substr(prefix.size()));
            // A varying of no linked semantic (HLSL9's pixel stage keeps the
            // position) gets a location of its own, past every other, so
            // that it cannot read another's value.
            int location = found != placed.end() ? found->second : locations.first_free + unmatched++;
            line = "layout(location = " + std::to_string(location) + ") " + v.qualifiers + v.direction + " " + v.type +
                   " " + v.name + ";";
        } else if (IsBlockLine(line, &name_at)) {
            // Each stage's block gets its own name, for example Constants_vertex and
            // Constants_pixel, so the two like-named blocks are kept apart at link time.
            line += suffix;
        }
        // Every line is written back with a newline, so the result ends in one even when the input
        // did not.
        text += line + "\n";
    }
    return text;
}

namespace {

// Names that begin with "GL_" get a trailing underscore, but on the
// directive lines (#version, #extension).
std::string RenameGLSLMacroNames(const std::string& glsl) {
    std::string text;
    size_t line_start = 0;
    for (size_t at = 0; at < glsl.size();) {
        // line_start follows each newline, so glsl[line_start] is the current line's first
        // character; only a directive with '#' in its first column is spared.
        if (glsl[at] == '\n') line_start = at + 1;
        // Other characters are copied one at a time and names are copied whole, so GL_ is only
        // looked for at the start of a name: `myGL_x` is kept.
        if (!IsNameCharacter(glsl[at])) {
            text += glsl[at++];
            continue;
        }
        size_t end = at;
        while (end < glsl.size() && IsNameCharacter(glsl[end])) ++end;
        text += glsl.substr(at, end - at);
        // `int GL_foo;` becomes `int GL_foo_;`, while `#extension GL_ARB_x : enable` is kept.
        if (glsl.compare(at, 3, "GL_") == 0 && glsl[line_start] != '#') text += "_";
        at = end;
    }
    return text;
}

}  // namespace

std::string RenameNamesMesaReserves(const std::string& glsl) {
    static const char* const kNames[] = {"image1DShadow", "image2DShadow", "image1DArrayShadow", "image2DArrayShadow"};
    std::string text = RenameGLSLMacroNames(glsl);
    // The four image names get their underscore only as whole names, so image2DShadowMap is kept.
    for (const char* name : kNames) text = ReplaceName(text, name, std::string(name) + "_");
    return text;
}

bool ConvertHLSLPair(int target, const std::string& vertex, const std::string& pixel,
                     const std::vector<SamplerKind>& samplers, GLSLPair* pair, std::string* error,
                     bool* text_refused) {
    bool refused = false;
    // ConvertStage writes the flag on every failure, so a local bool takes it when the caller
    // passes none; it starts as false.
    if (!text_refused) text_refused = &refused;
    *text_refused = false;
    std::string vertex_hlsl = vertex, pixel_hlsl = pixel;
    // PSSL names become HLSL's first: the PSSL face rewrite below looks for SV_IsFrontFace, which
    // exists only after the renaming.
    if (target == PSSL) {
        vertex_hlsl = RenamePSSLToHLSL(vertex_hlsl);
        pixel_hlsl = RenamePSSLToHLSL(pixel_hlsl);
    }
    if (target == HLSL9) {
        vertex_hlsl = ReadSM3VertexPositionAsSVPosition(vertex_hlsl);
        pixel_hlsl = ReadFacingAsFrontFace(TypeSM3Samplers(pixel_hlsl, samplers), "float _facing : VFACE;");
    }
    if (target == PSSL) pixel_hlsl = ReadFacingAsFrontFace(pixel_hlsl, "float _facing : SV_IsFrontFace;");
    std::string vertex_glsl, pixel_glsl;
    // The vertex stage is converted first; if it fails, the pixel stage is not run and `error`
    // describes the vertex failure.
    if (!ConvertStage(target, true, vertex_hlsl, &vertex_glsl, error, text_refused) ||
        !ConvertStage(target, false, pixel_hlsl, &pixel_glsl, error, text_refused))
        return false;
    // The locations come from the rewritten HLSL, so PSSL's semantics have already become HLSL's.
    VaryingLocations locations = LocateVaryings(vertex_hlsl, pixel_hlsl);
    // Locations and block names are set first, then the reserved names are renamed.
    pair->vertex = RenameNamesMesaReserves(MatchInterface(vertex_glsl, true, locations, "_vertex"));
    pair->pixel = RenameNamesMesaReserves(MatchInterface(pixel_glsl, false, locations, "_pixel"));
    return true;
}

}  // namespace draw
}  // namespace ShaderTool
