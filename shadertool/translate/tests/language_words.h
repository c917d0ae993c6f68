// The words of the languages the targets' texts are written in, as their
// reference documents list them: keywords, reserved words and type names, and
// the built-in functions. They are the tests' own account of the
// languages, written apart from the translators' tables, so that a test
// can hold a table to them (every ES 1.00 built-in function is in ESSL20's
// list) and ask every target about every word (shader_names).
#pragma once

#include <string>
#include <vector>

namespace ShaderTool {
namespace testing {

struct LanguageWords {
    const char* language;  // "GLSL 1.20", "GLSL ES 3.00", "HLSL shader model 5", ...
    // The targets whose family writes this language: a word the language
    // keeps for itself may be refused by each of them (a family refuses the
    // words of all its dialects alike).
    int family;
    // Each ends in a null entry.
    const char* const* keywords;   // keywords, reserved words, type and qualifier names
    const char* const* functions;  // built-in functions (methods and members not)
};

// In this order: ZKSL; GLSL 1.20, 1.40, 4.60; GLSL ES 1.00, 3.00, 3.20;
// HLSL shader models 3, 4, 5; PSSL.
extern const LanguageWords kLanguageWords[];
extern const int kLanguageWordCount;

// The entry of one language, by its name; null when there is none.
const LanguageWords* FindLanguageWords(const char* language);

// Whether the null-ended list holds the word.
bool ListHolds(const char* const* list, const char* word);

// Whether the word is one of ZKSL's keywords or reserved words, which no
// name of its code may be: its list but for the names of its built-in
// variables and of the entry point, which stand where a name does.
bool IsZKSLWord(const char* word);

// The words of all the languages, keywords and functions, once each, in the
// order of the lists.
std::vector<std::string> AllLanguageWords();

}  // namespace testing
}  // namespace ShaderTool
