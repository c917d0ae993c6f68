#include "shadertool/translate/tests/glslang_limits.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace ShaderTool {
namespace testing {

namespace {

// Glslang's first error: where its words begin after "ERROR: PLACE:LINE: ",
// and the line; false when there is no such error.
bool FindFirstError(const std::string& messages, size_t* words, int* line) {
    size_t error = messages.find("ERROR: ");
    if (error == std::string::npos) return false;
    size_t end = messages.find('\n', error);
    size_t colon = messages.find(": ", error + 7);
    if (colon == std::string::npos || (end != std::string::npos && colon > end)) return false;
    size_t digits = colon;
    while (digits > error + 7 && isdigit(static_cast<unsigned char>(messages[digits - 1]))) --digits;
    if (digits == colon || messages[digits - 1] != ':') return false;
    *line = atoi(messages.c_str() + digits);
    *words = colon + 2;
    return true;
}

}  // namespace

bool EnablesGpuShader4(const std::string& text) {
    return text.find("#extension GL_EXT_gpu_shader4") != std::string::npos;
}

int FindGlslangLimitInText(int target, const std::string& text) {
    for (int i = 0; i < kGlslangLimitCount; ++i) {
        const GlslangLimit& limit = kGlslangLimits[i];
        if ((limit.targets & target) && limit.InText && limit.InText(text)) return i;
    }
    return -1;
}

int FindGlslangLimitOfRefusal(int target, const std::string& messages) {
    size_t words = 0;
    int line = 0;
    if (!FindFirstError(messages, &words, &line)) return -1;
    for (int i = 0; i < kGlslangLimitCount; ++i) {
        const GlslangLimit& limit = kGlslangLimits[i];
        if (!(limit.targets & target) || !limit.first_message) continue;
        if (messages.compare(words, strlen(limit.first_message), limit.first_message) == 0) return i;
    }
    return -1;
}

int FirstErrorLine(const std::string& messages, int lines_in_front) {
    size_t words = 0;
    int line = 0;
    if (!FindFirstError(messages, &words, &line) || line <= lines_in_front) return 0;
    return line - lines_in_front;
}

}  // namespace testing
}  // namespace ShaderTool
