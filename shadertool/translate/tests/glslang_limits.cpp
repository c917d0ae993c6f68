#include "shadertool/translate/tests/glslang_limits.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

namespace ShaderTool {
namespace testing {

namespace {

bool IsNameCharacter(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether the name stands whole in the text at `at`.
bool NameAt(const std::string& text, size_t at, const char* name) {
    size_t length = strlen(name);
    return text.compare(at, length, name) == 0 && (at == 0 || !IsNameCharacter(text[at - 1])) &&
           (at + length >= text.size() || !IsNameCharacter(text[at + length]));
}

bool HoldsName(const std::string& text, const char* name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
        if (NameAt(text, at, name)) return true;
    return false;
}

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

// The line of the text (from 1), empty past its end.
std::string LineOf(const std::string& text, int number) {
    std::istringstream lines(text);
    std::string line;
    for (int i = 0; i < number; ++i)
        if (!std::getline(lines, line)) return "";
    return line;
}

// True when the line calls the function with an argument whose own
// operator (outside parentheses within it) is `op`.
bool CallsWithOperator(const std::string& line, const char* function, const char* op) {
    std::string call = std::string(function) + "(";
    size_t op_length = strlen(op);
    for (size_t at = line.find(call); at != std::string::npos; at = line.find(call, at + 1)) {
        if (at > 0 && IsNameCharacter(line[at - 1])) continue;
        int depth = 0;
        for (size_t i = at + call.size(); i < line.size(); ++i) {
            char c = line[i];
            if (c == '(') ++depth;
            if (c == ')' && depth-- == 0) break;
            if (depth == 0 && line.compare(i, op_length, op) == 0) return true;
        }
    }
    return false;
}

// The name a line of the text declares or defines a function by: a line at
// the text's top level, "TYPE NAME(...", that is neither a global nor a
// directive, nor a declaration with a register or a semantic before its
// parenthesis. Empty when it is none.
std::string FunctionNamed(const std::string& line) {
    if (line.empty() || !IsNameCharacter(line[0]) || line.compare(0, 7, "static ") == 0) return "";
    size_t open = line.find('(');
    if (open == std::string::npos || line.find_first_of(":=", 0) < open) return "";
    size_t begin = open;
    while (begin > 0 && IsNameCharacter(line[begin - 1])) --begin;
    if (begin == open || begin == 0 || line[begin - 1] != ' ') return "";
    return line.substr(begin, open - begin);
}

// True when the initializer of a global ("static ... = ...") calls one of
// the names.
bool InitializerCalls(const std::string& line, const std::set<std::string>& functions) {
    size_t equals = line.find('=');
    if (line.compare(0, 7, "static ") != 0 || equals == std::string::npos) return false;
    for (size_t at = equals + 1; at < line.size();) {
        if (!IsNameCharacter(line[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < line.size() && IsNameCharacter(line[end])) ++end;
        if (end < line.size() && line[end] == '(' && functions.count(line.substr(at, end - at))) return true;
        at = end;
    }
    return false;
}

}  // namespace

bool EnablesGpuShader4(const std::string& text) {
    return text.find("#extension GL_EXT_gpu_shader4") != std::string::npos;
}

bool SetsAGlobalFromAFunctionOfTheText(const std::string& text) {
    std::set<std::string> functions;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string name = FunctionNamed(line);
        if (!name.empty()) functions.insert(name);
    }
    std::istringstream again(text);
    for (std::string line; std::getline(again, line);)
        if (InitializerCalls(line, functions)) return true;
    return false;
}

// The texts write each statement on a line of its own, ended by ";" (the
// lines of an initializer list end otherwise), and a for loop's
// initializer after "for (".
bool BeginsAStatementWithLayout(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && NameAt(line, first, "layout") && line.back() == ';') return true;
        for (size_t at = line.find("for ("); at != std::string::npos; at = line.find("for (", at + 1))
            if (NameAt(line, at, "for") && NameAt(line, at + 5, "layout")) return true;
    }
    return false;
}

bool NamesAWordOfGlslangsHLSLReader(const std::string& text) {
    for (const char* name : {"SubpassInput", "SubpassInputMS", "uint64_t"})
        if (HoldsName(text, name)) return true;
    return false;
}

bool CallsAllOfAnEquality(const std::string& line) { return CallsWithOperator(line, "all", "=="); }

bool CallsAnyOfAnInequality(const std::string& line) { return CallsWithOperator(line, "any", "!="); }

int FindGlslangLimitInText(int target, const std::string& text, bool making_spirv) {
    for (int i = 0; i < kGlslangLimitCount; ++i) {
        const GlslangLimit& limit = kGlslangLimits[i];
        if (!(limit.targets & target) || !limit.InText || (limit.in_spirv_only && !making_spirv)) continue;
        if (limit.InText(text)) return i;
    }
    return -1;
}

int FindGlslangLimitOfRefusal(int target, const std::string& text, int lines_in_front,
                              const std::string& messages) {
    size_t words = 0;
    int line = 0;
    if (!FindFirstError(messages, &words, &line) || line <= lines_in_front) return -1;
    std::string at = LineOf(text, line - lines_in_front);
    for (int i = 0; i < kGlslangLimitCount; ++i) {
        const GlslangLimit& limit = kGlslangLimits[i];
        if (!(limit.targets & target) || !limit.first_message) continue;
        if (messages.compare(words, strlen(limit.first_message), limit.first_message) != 0) continue;
        if (limit.OnLine && limit.OnLine(at)) return i;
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
