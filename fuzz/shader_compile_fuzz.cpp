// Arbitrary bytes as a Shader XML file, translated as shader_translate_fuzz
// translates them (every target, then every other level of the targets that
// have levels), and each distinct text that a translator wrote with success
// then compiled through glslang's library, as the guide's commands check the
// outputs: the GL family after its version line, each vertex and pixel pair
// linked; the HLSL family through glslang's HLSL reader with the entry point
// and stage of each text, HLSL9 in its DX9-compatible mode and PSSL after
// its names are mapped to HLSL's, as the tests compile them. Nothing is
// turned into SPIR-V.
//
// A text that glslang refuses is a finding: the target names the target,
// the stage and glslang's messages, and stops as a crash does, so that
// libFuzzer keeps the input. Texts in which glslang itself falls short
// (kGlslangLimits) are left out before glslang sees them.
//
// libFuzzer's own mutations change bytes, and only by chance make a name
// into a word, a call into a conversion or several declarations into one,
// yet that is where the texts most often meet their compilers' refusals: an
// id or a variable named like a keyword or a predefined macro, a statement
// that begins with a type's name, the forms of declarations. Half of the
// mutations here are therefore made on the words of the sources and the
// attribute values (see LLVMFuzzerCustomMutator); the other half are
// libFuzzer's own.
//
// Each text is judged on its own: the translator that wrote it with success
// vouches for it, whatever another target or the other stage made of the
// file, so that a refusal there does not hide it.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include "fuzz/shader_translate_fuzz_setup.h"
#include "shadertool/translate/compiler.h"
#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/tests/glsl_glslang.h"
#include "shadertool/translate/tests/glslang_limits.h"
#include "shadertool/translate/tests/hlsl_glslang.h"
#include "shadertool/translate/tests/language_words.h"

using namespace ShaderTool;
using namespace ShaderTool::testing;

namespace {

struct Text {
    ShaderTarget target;
    ShaderType stage;
    std::string text;
};

bool IsGLFamily(int target) { return (target & (ESSL | GLSL)) != 0; }

bool IsWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Where glslang falls short of the languages it reads, a refusal says
// nothing of the text, and a crash would end the run: the limits of
// kGlslangLimits (glslang_limits.h) leave such texts out.

// How many texts were compiled, pairs linked and texts left out by each
// limit over the run: printed at its end, so that a run shows what it
// reached.
struct Tally {
    long compiled = 0;
    long linked_pairs = 0;
    long left_out[kGlslangLimitCount] = {};
};

Tally& RunTally() {
    static Tally tally;
    return tally;
}

void PrintTally() {
    const Tally& tally = RunTally();
    fprintf(stderr, "shader_compile_fuzz: %ld texts compiled, %ld GL pairs linked", tally.compiled, tally.linked_pairs);
    for (int i = 0; i < kGlslangLimitCount; ++i)
        fprintf(stderr, "; %ld left out for %s", tally.left_out[i], kGlslangLimits[i].pattern);
    fprintf(stderr, "\n");
}

// False when a limit of glslang found in the text leaves it out.
bool WithinGlslangsReach(const Text& text) {
    // glslang's library makes no SPIR-V here.
    int limit = FindGlslangLimitInText(text.target, text.text, false);
    if (limit < 0) return true;
    ++RunTally().left_out[limit];
    return false;
}

// True when glslang's refusal meets a limit (its first message, at a line
// of the text that holds the limit's call): the refusal is glslang's, not
// the text's.
bool RefusedForALimit(const Text& text, const char* messages) {
    // Its messages number the lines of the text itself (see Parse).
    int limit = FindGlslangLimitOfRefusal(text.target, text.text, 0, messages);
    if (limit < 0) return false;
    ++RunTally().left_out[limit];
    return true;
}

// Keeps each distinct text the driver gives its compile step, in place of
// a compiler: every text there is one a translator wrote with success.
class TextRecorder : public Compiler {
public:
    explicit TextRecorder(std::vector<Text>* texts) : texts(texts) {}

    bool Compile(ShaderTarget target, ShaderLevel, ShaderType stage, const nString& source, nByteBuffer&) override {
        for (const Text& kept : *texts)
            if (kept.target == target && kept.stage == stage && kept.text == source.c_str()) return true;
        texts->push_back(Text{target, stage, source.c_str()});
        return true;
    }

private:
    std::vector<Text>* texts;
};

EShLanguage Language(ShaderType stage) { return stage == PIXEL_SHADER ? EShLangFragment : EShLangVertex; }

// What glslangValidator is told by the guide's commands: nothing for the GL
// family; "-D -V" (read HLSL, with the rules of SPIR-V for Vulkan) for the
// HLSL family, and "--hlsl-dx9-compatible" for HLSL9.
EShMessages MessagesFor(int target) {
    if (IsGLFamily(target)) return EShMsgDefault;
    int messages = EShMsgReadHlsl | EShMsgSpvRules | EShMsgVulkanRules;
    if (ReadsAsDX9(target)) messages |= EShMsgHlslDX9Compatible;
    return EShMessages(messages);
}

// What goes in front of a text: the GL family's version line; for the HLSL
// family PSSL's names, and the GL names of the text undefined, since
// glslang's HLSL preprocessor defines GLSL's macros (the names of the
// extensions it knows among them), which no HLSL compiler does.
std::string PreludeFor(const Text& text) {
    if (IsGLFamily(text.target)) return GLSLVersionLine(text.target);
    std::string undefined = UndefineGLSLMacros(text.text);
    undefined.resize(undefined.size() - text.text.size());
    return (text.target == PSSL ? PSSLNameMacros() : std::string()) + undefined;
}

bool Parse(const Text& text, glslang::TShader& shader) {
    std::string prelude = PreludeFor(text);
    // Two strings: glslang's messages number the lines of the text itself
    // ("1:12" is line 12 of the text).
    const char* strings[] = {prelude.c_str(), text.text.c_str()};
    shader.setStrings(strings, 2);
    if (!IsGLFamily(text.target)) {
        shader.setEntryPoint(kHLSLEntryPoint);
        shader.setEnvInput(glslang::EShSourceHlsl, Language(text.stage), glslang::EShClientVulkan, 100);
        shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
        shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    }
    ++RunTally().compiled;
    return shader.parse(GetDefaultResources(), 100, false, MessagesFor(text.target));
}

[[noreturn]] void ReportRefusal(const Text& text, const char* what, const char* messages) {
    fprintf(stderr, "\nglslang refuses the %s text that target '%s' wrote with success (%s):\n%s\n--- text:\n%s\n",
            GetStageName(text.stage), GetTargetName(text.target), what, messages, text.text.c_str());
    abort();
}

[[noreturn]] void ReportPairRefusal(const Text& vertex, const Text& pixel, const char* messages) {
    fprintf(stderr, "\nglslang does not link the vertex and pixel texts that target '%s' wrote with success:\n%s\n"
            "--- vertex:\n%s\n--- pixel:\n%s\n",
            GetTargetName(vertex.target), messages, vertex.text.c_str(), pixel.text.c_str());
    abort();
}

// One stage on its own, parsed and linked as glslangValidator takes a file.
void CheckAlone(const Text& text) {
    glslang::TShader shader(Language(text.stage));
    if (!Parse(text, shader)) {
        if (RefusedForALimit(text, shader.getInfoLog())) return;
        ReportRefusal(text, "parsing", shader.getInfoLog());
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(MessagesFor(text.target))) ReportRefusal(text, "linking", program.getInfoLog());
}

// A GL pair, parsed and linked together ("-l"): what the vertex stage
// passes on must be what the pixel stage reads.
void CheckPair(const Text& vertex, const Text& pixel) {
    glslang::TShader vertex_shader(EShLangVertex);
    glslang::TShader pixel_shader(EShLangFragment);
    if (!Parse(vertex, vertex_shader)) ReportRefusal(vertex, "parsing", vertex_shader.getInfoLog());
    if (!Parse(pixel, pixel_shader)) ReportRefusal(pixel, "parsing", pixel_shader.getInfoLog());
    glslang::TProgram program;
    program.addShader(&vertex_shader);
    program.addShader(&pixel_shader);
    if (!program.link(MessagesFor(vertex.target))) ReportPairRefusal(vertex, pixel, program.getInfoLog());
    ++RunTally().linked_pairs;
}

const Text* FindText(const std::vector<Text>& texts, ShaderTarget target, ShaderType stage) {
    for (const Text& text : texts)
        if (text.target == target && text.stage == stage) return &text;
    return nullptr;
}

void CheckTexts(const std::vector<Text>& texts) {
    std::vector<Text> within;
    for (const Text& text : texts)
        if (WithinGlslangsReach(text)) within.push_back(text);
    for (const Text& text : within) {
        if (!IsGLFamily(text.target)) {
            CheckAlone(text);
            continue;
        }
        // A GL pair is linked together, when the stage has its other.
        ShaderType other = text.stage == VERTEX_SHADER ? PIXEL_SHADER : VERTEX_SHADER;
        const Text* partner = FindText(within, text.target, other);
        if (!partner)
            CheckAlone(text);
        else if (text.stage == VERTEX_SHADER)
            CheckPair(text, *partner);
    }
}

// glslang, once, and a recorder as the compiler of each target family.
std::vector<Text>& SetUp() {
    static std::vector<Text>* texts = [] {
        glslang::InitializeProcess();
        atexit(PrintTally);
        std::vector<Text>* made = new std::vector<Text>;
        std::vector<int> families;
        for (const TargetDescription& description : kTargets) {
            int family = GetCompilerFamily(description.bit);
            bool seen = false;
            for (int installed : families) seen = seen || installed == family;
            if (family < 0 || seen) continue;
            families.push_back(family);
            ZKFuzzShader::Driver().SetCompiler(description.bit, new TextRecorder(made));
        }
        return made;
    }();
    return *texts;
}

// The macros the targets' compilers define beside the words of their
// languages (GLSL's and HLSL's preprocessors alike define the first two).
const char* const kPredefinedMacros[] = {
    "__LINE__", "__FILE__", "__VERSION__", "GL_ES", "GL_FRAGMENT_PRECISION_HIGH", nullptr,
};

size_t ListLength(const char* const* list) {
    size_t count = 0;
    while (list[count]) ++count;  // each list ends in a null entry
    return count;
}

// A word for a name: as often one of ZKSL's (its types make a call a
// constructor), one of the targets' languages' (a list drawn first, then a
// word of it), or a predefined macro.
const char* DrawWord(std::minstd_rand& random) {
    const LanguageWords& zksl = kLanguageWords[0];
    const char* const* list = kPredefinedMacros;
    switch (random() % 3) {
    case 0: list = random() % 2 ? zksl.keywords : zksl.functions; break;
    case 1: {
        const LanguageWords& language = kLanguageWords[1 + random() % (kLanguageWordCount - 1)];
        list = random() % 2 ? language.keywords : language.functions;
        break;
    }
    default: break;
    }
    return list[random() % ListLength(list)];
}

bool IsNameStart(uint8_t c) { return IsWordCharacter(char(c)) && !(c >= '0' && c <= '9'); }

struct Span {
    size_t at;
    size_t length;
};

// The parts of the input a mutation here works in: the sources' character
// data and the attribute values. The rest is the XML's own markup.
std::vector<Span> FindContent(const uint8_t* data, size_t size) {
    std::vector<Span> content;
    const char* text = reinterpret_cast<const char*>(data);
    size_t at = 0;
    while (at < size) {  // each part ends past its start
        const char* cdata = static_cast<const char*>(memmem(text + at, size - at, "<![CDATA[", 9));
        const char* value = static_cast<const char*>(memmem(text + at, size - at, "=\"", 2));
        const char* first = cdata && (!value || cdata < value) ? cdata : value;
        if (!first) break;
        size_t begin = size_t(first - text) + (first == cdata ? 9 : 2);
        const char* close = first == cdata ? "]]>" : "\"";
        const char* end = static_cast<const char*>(memmem(text + begin, size - begin, close, strlen(close)));
        size_t stop = end ? size_t(end - text) : size;
        content.push_back(Span{begin, stop - begin});
        at = stop + 1;
    }
    return content;
}

// Every name in the content, where it begins and how long it is.
std::vector<Span> FindNames(const uint8_t* data, size_t size) {
    std::vector<Span> names;
    for (const Span& part : FindContent(data, size)) {
        size_t at = part.at;
        size_t end_of_part = part.at + part.length;
        while (at < end_of_part) {  // each byte is passed once
            if (!IsNameStart(data[at])) {
                ++at;
                continue;
            }
            size_t end = at;
            while (end < end_of_part && IsWordCharacter(char(data[end]))) ++end;
            if (at == part.at || !IsWordCharacter(char(data[at - 1]))) names.push_back(Span{at, end - at});
            at = end;
        }
    }
    return names;
}

// Replaces the spans (in the input's order, not overlapping) with the
// word; the input's new size, or 0 when there is no room.
size_t ReplaceSpans(uint8_t* data, size_t size, size_t max_size, const std::vector<Span>& spans, const char* word) {
    size_t length = strlen(word);
    size_t new_size = size;
    for (const Span& span : spans) new_size = new_size - span.length + length;
    if (spans.empty() || new_size > max_size) return 0;
    std::string result;
    size_t copied = 0;
    for (const Span& span : spans) {
        result.append(reinterpret_cast<const char*>(data) + copied, span.at - copied);
        result.append(word);
        copied = span.at + span.length;
    }
    result.append(reinterpret_cast<const char*>(data) + copied, size - copied);
    memcpy(data, result.data(), result.size());
    return result.size();
}

bool SameName(const uint8_t* data, const Span& a, const Span& b) {
    return a.length == b.length && memcmp(data + a.at, data + b.at, a.length) == 0;
}

// A name in one place, or everywhere it stands (a variable renamed), becomes
// a word.
size_t ReplaceAName(uint8_t* data, size_t size, size_t max_size, std::minstd_rand& random, bool everywhere) {
    std::vector<Span> names = FindNames(data, size);
    if (names.empty()) return 0;
    Span name = names[random() % names.size()];
    std::vector<Span> places;
    for (const Span& place : names)
        if (everywhere ? SameName(data, place, name) : place.at == name.at) places.push_back(place);
    return ReplaceSpans(data, size, max_size, places, DrawWord(random));
}

// A declaration joins the one before it: "; float b" becomes ", b", so that
// a list declares several names (the later ones of the earlier's type).
size_t JoinDeclarations(uint8_t* data, size_t size, size_t max_size, std::minstd_rand& random) {
    std::vector<Span> names = FindNames(data, size);
    std::vector<Span> joins;
    for (const Span& name : names) {
        if (!ListHolds(kLanguageWords[0].keywords, std::string(reinterpret_cast<const char*>(data) + name.at,
                                                              name.length).c_str()))
            continue;
        size_t before = name.at;
        while (before > 0 && (data[before - 1] == ' ' || data[before - 1] == '\t' || data[before - 1] == '\n'))
            --before;
        size_t after = name.at + name.length;
        if (before == 0 || data[before - 1] != ';' || after >= size || data[after] != ' ') continue;
        joins.push_back(Span{before - 1, after + 1 - (before - 1)});
    }
    if (joins.empty()) return 0;
    return ReplaceSpans(data, size, max_size, {joins[random() % joins.size()]}, ", ");
}

// ZKSL's scalar types, whose names make a call or a parenthesized
// expression a conversion (the general replacement of names makes the
// constructors of the others).
const char* const kScalarTypeNames[] = {"bool", "float", "int"};

// A call or a parenthesized expression becomes a conversion: the name
// before a "(" is replaced with a type's, or a type's is put before a "("
// that follows no name.
size_t MakeAConversion(uint8_t* data, size_t size, size_t max_size, std::minstd_rand& random) {
    std::vector<size_t> opening;
    for (const Span& part : FindContent(data, size))
        for (size_t at = part.at; at < part.at + part.length; ++at)
            if (data[at] == '(') opening.push_back(at);
    if (opening.empty()) return 0;
    size_t at = opening[random() % opening.size()];
    size_t begin = at;
    while (begin > 0 && IsWordCharacter(char(data[begin - 1]))) --begin;
    const char* type = kScalarTypeNames[random() % (sizeof kScalarTypeNames / sizeof kScalarTypeNames[0])];
    return ReplaceSpans(data, size, max_size, {Span{begin, at - begin}}, type);
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

// Half the time a mutation of the words: a name replaced in one place, a
// name renamed everywhere, two declarations joined, or a conversion made.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
    std::minstd_rand random(seed);
    size_t mutated = 0;
    switch (random() % 10) {
    case 0: mutated = ReplaceAName(data, size, max_size, random, false); break;
    case 1: mutated = ReplaceAName(data, size, max_size, random, true); break;
    case 2: mutated = JoinDeclarations(data, size, max_size, random); break;
    case 3:
    case 4: mutated = MakeAConversion(data, size, max_size, random); break;
    default: break;
    }
    return mutated > 0 ? mutated : LLVMFuzzerMutate(data, size, max_size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ZKFuzzShader::InputFileSystem& files = ZKFuzzShader::SetUpInput();
    static std::vector<Text>& texts = SetUp();
    files.Serve(data, size);
    texts.clear();
    for (int level_row = 0; level_row < kLevelCount; ++level_row)
        ZKFuzzShader::TranslateAtLevel(ZKFuzzShader::Driver(), level_row, true);
    CheckTexts(texts);
    return 0;
}
