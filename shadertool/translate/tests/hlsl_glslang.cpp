/*
 * Compiles a translated HLSL-family text with glslangValidator's HLSL front end: the text is
 * written to a temporary file and the validator is run through a shell pipe, with its combined
 * output read back. The file holds, in front of the text, PSSL's name macros (for PSSL only) and
 * an #undef for each GL_ name the text uses. LinesInFrontOfHLSL counts those lines so that the
 * line a refusal names can be found in the text. CompilesAsHLSL first looks for a limit in the
 * text itself, runs the validator only when none is found, and after a failed run asks whether the
 * first error is a limit's.
 */
#include "shadertool/translate/tests/hlsl_glslang.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

#include "shadertool/translate/tests/glslang_limits.h"

namespace ShaderTool {
namespace testing {

// Each pair becomes one "#define pssl hlsl" line in PSSLNameMacros, in this order.
const PSSLName kPSSLNames[] = {
    {"ConstantBuffer", "cbuffer"},
    {"S_POSITION", "SV_Position"},
    {"S_FRONT_FACE", "SV_IsFrontFace"},
    {"S_INSTANCE_ID", "SV_InstanceID"},
    {"S_VERTEX_ID", "SV_VertexID"},
    {"S_TARGET_OUTPUT0", "SV_Target0"},
    {"S_TARGET_OUTPUT1", "SV_Target1"},
    {"S_TARGET_OUTPUT2", "SV_Target2"},
    {"S_TARGET_OUTPUT3", "SV_Target3"},
    {"S_TARGET_OUTPUT4", "SV_Target4"},
    {"S_TARGET_OUTPUT5", "SV_Target5"},
    {"S_TARGET_OUTPUT6", "SV_Target6"},
    {"S_TARGET_OUTPUT7", "SV_Target7"},
    {"SampleLOD", "SampleLevel"},
    {"SampleGradient", "SampleGrad"},
};
const int kPSSLNameCount = sizeof kPSSLNames / sizeof kPSSLNames[0];

const char kHLSLEntryPoint[] = "main";

bool ReadsAsDX9(int target) { return target == HLSL9; }

std::string PSSLNameMacros() {
    std::string macros;
    for (int i = 0; i < kPSSLNameCount; ++i)
        macros += std::string("#define ") + kPSSLNames[i].pssl + " " + kPSSLNames[i].hlsl + "\n";
    return macros;
}

namespace {

bool WriteFile(const char* path, const char* first, const char* second) {
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    // The second fputs is skipped once the first fails, but fclose still runs, so the file is
    // closed either way.
    bool written = fputs(first, file) >= 0 && fputs(second, file) >= 0;
    return fclose(file) == 0 && written;
}

bool RunCapturingOutput(const std::string& command, std::string* messages) {
    messages->clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *messages = "cannot run glslangValidator";
        return false;
    }
    char buffer[512];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) messages->append(buffer, count);
    int status = pclose(pipe);
    // A nonzero status can mean a refusal or a missing program; "not found" in the output is
    // reported as the latter.
    if (status != 0 && messages->find("not found") != std::string::npos)
        *messages = "glslangValidator is not installed (package glslang-tools): " + *messages;
    return status == 0;
}

}  // namespace

std::string UndefineGLSLMacros(const std::string& text) {
    std::string undefined;
    std::set<std::string> names;
    auto is_name_character = [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // Scans maximal runs of letters, digits and '_'. For "GL_ES + GL_ES" the set admits the name
    // once, giving one "#undef GL_ES"; "xGL_A" is one run and is left alone.
    for (size_t at = 0; at < text.size();) {
        if (!is_name_character(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && is_name_character(text[end])) ++end;
        std::string name = text.substr(at, end - at);
        if (name.compare(0, 3, "GL_") == 0 && names.insert(name).second) undefined += "#undef " + name + "\n";
        at = end;
    }
    return undefined + text;
}

namespace {

// The file glslangValidator reads: the macros in front, then the text.
std::string FrontOfHLSL(int target, const std::string& text) {
    std::string undefined = UndefineGLSLMacros(text);
    // The result is the #undef lines followed by the text, so cutting text.size() characters off
    // the end leaves only the #undef lines.
    undefined.resize(undefined.size() - text.size());
    return (target == PSSL ? PSSLNameMacros() : std::string()) + undefined;
}

bool RunValidator(int target, ShaderType stage, const std::string& text, std::string* messages, bool with_tree) {
    // mkstemp creates the file; the descriptor is closed because WriteFile reopens the path by
    // name.
    char source[] = "/tmp/zk_hlsl_XXXXXX";
    int descriptor = mkstemp(source);
    if (descriptor < 0) {
        *messages = "cannot make a temporary file";
        return false;
    }
    close(descriptor);
    // The SPIR-V path is derived from the source's, so both are unlinked after the run, whether or
    // not it compiled.
    std::string binary = std::string(source) + ".spv";
    bool compiled = false;
    if (WriteFile(source, FrontOfHLSL(target, text).c_str(), text.c_str())) {
        std::string command = std::string("glslangValidator -D -V -e ") + kHLSLEntryPoint + " -S " +
                              (stage == PIXEL_SHADER ? "frag" : "vert") +
                              (ReadsAsDX9(target) ? " --hlsl-dx9-compatible" : "") + (with_tree ? " -i" : "") + " -o " + binary + " " + source +
                              " 2>&1";
        compiled = RunCapturingOutput(command, messages);
    } else {
        *messages = "cannot write a temporary file";
    }
    unlink(source);
    unlink(binary.c_str());
    return compiled;
}

}  // namespace

int LinesInFrontOfHLSL(int target, const std::string& text) {
    std::string front = FrontOfHLSL(target, text);
    int lines = 0;
    // Every macro and #undef line ends in '\n', so the count is the number of lines before the
    // text: for a PSSL text with no GL_ names it is kPSSLNameCount, 15.
    for (char c : front) lines += c == '\n';
    return lines;
}

bool CompilesAsHLSL(int target, ShaderType stage, const char* text, std::string* messages, bool with_tree,
                    int* limit) {
    // Passing true here because glslangValidator makes SPIR-V of every HLSL text; a limit found
    // here means the validator is never run.
    int found = FindGlslangLimitInText(target, text, true);
    bool taken = found >= 0;
    if (taken) {
        *messages = std::string("not compiled: glslang does not take ") + kGlslangLimits[found].pattern;
    } else {
        taken = RunValidator(target, stage, text, messages, with_tree);
        // Only a failed run is matched against the limits, with the front's line count subtracted
        // from the error's line.
        if (!taken) found = FindGlslangLimitOfRefusal(target, text, LinesInFrontOfHLSL(target, text), *messages);
        taken = taken || found >= 0;
    }
    // Holds -1 when the text compiled or no limit matched.
    if (limit) *limit = found;
    return taken;
}

}  // namespace testing
}  // namespace ShaderTool
