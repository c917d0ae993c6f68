/*
 * Compiles shader text with glslangValidator for the GL-family targets. Each stage text goes into
 * a temporary file behind the dialect's #version line, and the tool runs through a shell pipe
 * whose merged output becomes the messages. The limits of glslang_limits.h are checked twice: on
 * the text before any run, and on the tool's refusal after it. A text that either check covers
 * counts as compiled. Linking and batch compiles fall back to compiling each stage alone, so that
 * a limit met there is told apart from a real refusal.
 */
#include "shadertool/translate/tests/glsl_glslang.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shadertool/translate/tests/glslang_limits.h"

namespace ShaderTool {
namespace testing {

namespace {

// False when the open, either write or the close fails; the close runs even after a failed write,
// so the stream is not left open.
bool WriteFile(const char* path, const char* first, const char* second) {
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    bool written = fputs(first, file) >= 0 && fputs(second, file) >= 0;
    return fclose(file) == 0 && written;
}

}  // namespace

const char* GLSLVersionLine(int target) {
    switch (target) {
    case ESSL20: return "#version 100\n";
    case ESSL30: return "#version 300 es\n";
    case GLSL21: return "#version 120\n";
    case GLSL31: return "#version 140\n";
    // An unknown target gets no version line, and the text is written as it stands.
    default: return "";
    }
}

namespace {

// Runs glslangValidator with the arguments and the files; the files are
// removed afterwards.
bool RunGlslang(const std::string& arguments, const std::vector<std::string>& files, std::string* messages) {
    std::string command = "glslangValidator " + arguments;
    for (const std::string& file : files) command += " " + file;
    // Merges stderr into the pipe, so the messages hold the tool's diagnostics and any shell
    // error.
    command += " 2>&1";
    messages->clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        for (const std::string& file : files) unlink(file.c_str());
        *messages = "cannot run glslangValidator";
        return false;
    }
    char buffer[512];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) messages->append(buffer, count);
    int status = pclose(pipe);
    for (const std::string& file : files) unlink(file.c_str());
    // A nonzero status with "not found" in the output is taken as the shell failing to find the
    // tool, and gets an install hint in front.
    if (status != 0 && messages->find("not found") != std::string::npos)
        *messages = "glslangValidator is not installed (package glslang-tools): " + *messages;
    return status == 0;
}

// A temporary file holding the dialect's version line and the text, named
// with the stage's extension, which tells glslangValidator the stage.
bool WriteStageFile(int target, ShaderType stage, const char* text, std::string* path, std::string* messages) {
    char pattern[] = "/tmp/zk_glslang_XXXXXX.vert";
    // sizeof counts the closing NUL, so the last five bytes are "vert" and the NUL; copying four
    // bytes turns the suffix into ".frag" and keeps the NUL. mkstemps then fills the six X's and
    // leaves the five-byte suffix alone.
    if (stage == PIXEL_SHADER) std::memcpy(pattern + sizeof pattern - 5, "frag", 4);
    int descriptor = mkstemps(pattern, 5);
    if (descriptor < 0) {
        *messages = "cannot make a temporary file";
        return false;
    }
    // Only the name is needed; WriteFile reopens the file by its path.
    close(descriptor);
    *path = pattern;
    if (!WriteFile(path->c_str(), GLSLVersionLine(target), text)) {
        unlink(path->c_str());
        *messages = "cannot write a temporary file";
        return false;
    }
    return true;
}

}  // namespace

namespace {

// The limit found in the text, with its words as the messages; -1 when none
// is.
int LimitInText(int target, const char* text, std::string* messages) {
    int limit = FindGlslangLimitInText(target, text, false);
    if (limit >= 0) *messages = std::string("not compiled: glslang does not take ") + kGlslangLimits[limit].pattern;
    return limit;
}

void Tell(int* limit, int found) {
    if (limit) *limit = found;
}

// The text compiled with the arguments, the limits consulted.
bool CompileStage(int target, ShaderType stage, const char* text, const std::string& arguments,
                  std::string* messages, int* limit) {
    int found = LimitInText(target, text, messages);
    bool taken = found >= 0;
    std::string path;
    // A limit found in the text skips the run. A failed write leaves taken false and found -1,
    // with the write error as the messages.
    if (!taken && WriteStageFile(target, stage, text, &path, messages)) {
        taken = RunGlslang(arguments, {path}, messages);
        // A refusal is still taken when a limit explains it, and that limit is the one told.
        if (!taken) found = FindGlslangLimitOfRefusal(target, text, 1, *messages);
        taken = taken || found >= 0;
    }
    Tell(limit, found);
    return taken;
}

}  // namespace

bool CompilesWithGlslang(int target, ShaderType stage, const char* text, std::string* messages) {
    return CompileStage(target, stage, text, "", messages, nullptr);
}

bool CompilesWithGlslang(int target, ShaderType stage, const char* text, std::string* messages, int* limit) {
    return CompileStage(target, stage, text, "", messages, limit);
}

bool CompilesWithinES2Limits(ShaderType stage, const char* text, std::string* messages) {
    const char* root = getenv("ZK_SOURCE_DIR");
    // An unset or empty ZK_SOURCE_DIR falls back to the current directory; the limits file comes
    // before the text's file on the command line.
    std::string limits = std::string(root && *root ? root : ".") + "/tools/shader-tool/essl20-limits.conf";
    return CompileStage(ESSL20, stage, text, limits, messages, nullptr);
}

bool AllCompileWithGlslang(int target, const std::vector<std::pair<ShaderType, std::string>>& texts,
                           std::string* messages) {
    std::vector<std::string> paths;
    for (const auto& text : texts) {
        if (FindGlslangLimitInText(target, text.second, false) >= 0) continue;
        std::string path;
        if (!WriteStageFile(target, text.first, text.second.c_str(), &path, messages)) {
            // Files already written are removed here, because RunGlslang, which would remove them,
            // is never reached.
            for (const std::string& written : paths) unlink(written.c_str());
            return false;
        }
        paths.push_back(path);
    }
    // When a limit covers every text, no run is made and the result is true.
    if (paths.empty() || RunGlslang("", paths, messages)) return true;
    std::string refusals;
    // Each text is compiled alone, covered ones included; a covered text adds nothing, so only
    // true refusals reach the messages.
    for (const auto& text : texts) {
        std::string alone;
        if (!CompilesWithGlslang(target, text.first, text.second.c_str(), &alone)) refusals += alone;
    }
    *messages = refusals;
    return refusals.empty();
}

bool LinksWithGlslang(int target, const char* vertexText, const char* pixelText, std::string* messages) {
    return LinksWithGlslang(target, vertexText, pixelText, messages, nullptr);
}

bool LinksWithGlslang(int target, const char* vertexText, const char* pixelText, std::string* messages,
                      int* limit) {
    // Reset first, so that a caller's value never survives a call that finds no limit.
    Tell(limit, -1);
    for (const char* text : {vertexText, pixelText}) {
        int found = LimitInText(target, text, messages);
        Tell(limit, found);
        if (found >= 0) return true;
    }
    std::string vertex;
    std::string pixel;
    if (!WriteStageFile(target, VERTEX_SHADER, vertexText, &vertex, messages)) return false;
    if (!WriteStageFile(target, PIXEL_SHADER, pixelText, &pixel, messages)) {
        // The vertex file is removed here because RunGlslang, which removes its files, is never
        // reached.
        unlink(vertex.c_str());
        return false;
    }
    if (RunGlslang("-l", {vertex, pixel}, messages)) return true;
    // The stage a limit stands in the way of, compiled alone.
    const std::pair<ShaderType, const char*> stages[] = {{VERTEX_SHADER, vertexText}, {PIXEL_SHADER, pixelText}};
    for (const auto& stage : stages) {
        std::string alone;
        int found = -1;
        // Only a stage that compiles alone by way of a limit on its refusal excuses the pair. A
        // stage that compiles cleanly does not, and the link messages stay.
        if (CompilesWithGlslang(target, stage.first, stage.second, &alone, &found) && found >= 0) {
            Tell(limit, found);
            *messages = alone;
            return true;
        }
    }
    return false;
}

}  // namespace testing
}  // namespace ShaderTool
