// Every row of the built-in overload table and of the operator table,
// written as ZKSL with arguments of the row's types and translated through
// the driver for every target (and every HLSL11 level), as zk-shader-tool
// translates a Shader XML. For each row and target, either
// - the translation is refused, and each of its errors has the words of a
//   rule that applies to the row there (a capability of the target that the
//   row needs and the target's table or predicate says it has not), or
// - the text compiles with glslang: the GL family's with glslangValidator
//   after the dialect's version line, the HLSL family's with its HLSL
//   reader as the guide compiles them.
// So no row is reported "Translation SUCCEEDED" with a text that no
// compiler takes, whatever its types: a scalar, each vector size, ints,
// bools, matrices and each texture kind.
//
// Rows are written in the pixel stage, the only one that samples textures;
// nothing the translators write of them depends on the stage. A row's text is
// compiled among the other rows the target takes, one compilation per
// target and level; where glslang refuses the batch, the row at the line of
// its first error (or, when no row stands there, each half of the batch in
// turn) is compiled alone, and left out of the batch.
//
// Where glslang itself falls short of a language, its refusal says
// nothing of the text: the texts its limits cover (glslang_limits.h) are
// left out, and each run prints how many.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shadertool/builtins/builtin_tables.h"
#include "shadertool/translate/glsl_translators.h"
#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/tests/driver_test_support.h"
#include "shadertool/translate/tests/glsl_glslang.h"
#include "shadertool/translate/tests/glslang_limits.h"
#include "shadertool/translate/tests/hlsl_glslang.h"
#include "shadertool/translate/translator.h"
#include "shadertool/translate/translator_factory.h"

namespace ShaderTool {
namespace testing {
namespace {

// --- The rows ------------------------------------------------------------------

struct TableRow {
    Operator id;
    std::string name;  // the function's or constructor's name; the operator's spelling
    bool is_operator;
    std::string result;                 // short type name
    std::vector<std::string> operands;  // parameters, or left and right ("void" for none)
    int number;                         // unique among the rows of a test, names its variables
};

bool IsUnary(const TableRow& row) { return row.is_operator && row.operands[1] == "void"; }

// What the failures call the row: "reflect(f, f) -> f", "operator '*' (f3,
// f3x3) -> f3", "postfix operator '++' (i) -> i".
std::string Label(const TableRow& row) {
    std::string label = row.name + "(";
    if (row.is_operator) {
        const char* kind = !IsUnary(row) ? "" : kOperators[row.id].precedence == 14 ? "prefix " : "postfix ";
        label = std::string(kind) + "operator '" + row.name + "' (";
    }
    size_t shown = IsUnary(row) ? 1 : row.operands.size();
    for (size_t i = 0; i < shown; ++i) label += (i > 0 ? ", " : "") + row.operands[i];
    return label + ") -> " + row.result;
}

// "2*f2" is two f2 parameters; "f,f2" is an f and an f2.
std::vector<std::string> Parameters(const char* list) {
    std::vector<std::string> parameters;
    const char* star = strchr(list, '*');
    if (star) {
        for (int i = atoi(list); i > 0; --i) parameters.push_back(star + 1);
        return parameters;
    }
    std::stringstream items(list);
    for (std::string item; std::getline(items, item, ',');) parameters.push_back(item);
    return parameters;
}

std::vector<TableRow> OverloadRows() {
    std::vector<TableRow> rows;
    for (int i = 0; i < kBuiltInOverloadCount; ++i) {
        const BuiltInOverloadRow& row = kBuiltInOverloads[i];
        rows.push_back(TableRow{row.id, row.name, false, row.result, Parameters(row.parameters), i});
    }
    return rows;
}

std::vector<TableRow> OperatorRows() {
    std::vector<TableRow> rows;
    for (int i = 0; i < kOperatorRowCount; ++i) {
        const OperatorRow& row = kOperatorRows[i];
        rows.push_back(TableRow{row.id, kOperators[row.id].spelling, true, row.result, {row.left, row.right}, i});
    }
    return rows;
}

bool UsesOperand(const TableRow& row, const char* type) {
    for (const std::string& operand : row.operands)
        if (operand == type) return true;
    return false;
}

// --- The ZKSL of a row -----------------------------------------------------------

struct ShortType {
    const char* name;
    const char* zksl;
    const char* value;  // an expression of the type in the pixel stage
};

// The value of each type is a local made from the pixel input, so that no
// compiler folds a row's operands into constants.
const ShortType kShortTypes[] = {
    {"b", "bool", "a_b"},
    {"i", "int", "a_i"},
    {"f", "float", "a_f"},
    {"i2", "int2", "a_i2"},
    {"i3", "int3", "a_i3"},
    {"i4", "int4", "a_i4"},
    {"f2", "float2", "a_f2"},
    {"f3", "float3", "a_f3"},
    {"f4", "float4", "a_f4"},
    {"f2x2", "float2x2", "a_f2x2"},
    {"f3x3", "float3x3", "a_f3x3"},
    {"f4x4", "float4x4", "a_f4x4"},
    {"t2", "Texture2D", "texture.t2"},
    {"t3", "Texture3D", "texture.t3"},
    {"tC", "TextureCube", "texture.tc"},
};

const ShortType& FindShortType(const std::string& name) {
    for (const ShortType& type : kShortTypes)
        if (name == type.name) return type;
    ADD_FAILURE() << "a type the rows test does not know: " << name;
    return kShortTypes[0];
}

const char kValues[] =
    "    float a_f = input.uv.x;\n"
    "    float2 a_f2 = input.uv;\n"
    "    float3 a_f3 = input.uv.xyx;\n"
    "    float4 a_f4 = input.uv.xyxy;\n"
    "    int a_i = int(a_f * 4.0);\n"
    "    int2 a_i2 = int2(a_i, a_i + 1);\n"
    "    int3 a_i3 = int3(a_i, a_i + 1, a_i + 2);\n"
    "    int4 a_i4 = int4(a_i, a_i + 1, a_i + 2, a_i + 3);\n"
    "    bool a_b = a_f > 0.5;\n"
    "    float2x2 a_f2x2 = float2x2(a_f2, a_f2.yx);\n"
    "    float3x3 a_f3x3 = float3x3(a_f3, a_f3.yzx, a_f3.zxy);\n"
    "    float4x4 a_f4x4 = float4x4(a_f4, a_f4.yzwx, a_f4.zwxy, a_f4.wxyz);\n";

// An operand of the row: its type's value, but for a texel offset, which
// GLSL takes as a constant expression only.
std::string Operand(const TableRow& row, size_t position) {
    const std::string& type = row.operands[position];
    if (!row.is_operator && row.id == OP_SAMPLE_TEXTURE_LOD_OFFSET && position == 3)
        return type == "i2" ? "int2(1, -1)" : "int3(1, -1, 1)";
    return FindShortType(type).value;
}

bool IsIncrement(Operator op) {
    return op == OP_POST_DECREMENT || op == OP_POST_INCREMENT || op == OP_PRE_DECREMENT || op == OP_PRE_INCREMENT;
}

// The statements that use the row: a local of the result type set from
// the call or the expression; an assignment and an increment change a
// local of their left operand's type, whose value is then taken.
std::string RowCode(const TableRow& row) {
    std::string r = "r" + std::to_string(row.number);
    std::string s = "s" + std::to_string(row.number);
    std::string result = std::string("    ") + FindShortType(row.result).zksl + " ";
    if (!row.is_operator) {
        std::string call = row.name + "(";
        for (size_t i = 0; i < row.operands.size(); ++i) call += (i > 0 ? ", " : "") + Operand(row, i);
        return result + r + " = " + call + ");\n";
    }
    std::string left = Operand(row, 0);
    std::string left_type = std::string("    ") + FindShortType(row.operands[0]).zksl + " ";
    const OperatorDescription& description = kOperators[row.id];
    if (IsIncrement(row.id)) {
        bool postfix = row.id == OP_POST_DECREMENT || row.id == OP_POST_INCREMENT;
        std::string step = postfix ? r + description.spelling : description.spelling + r;
        return left_type + r + " = " + left + ";\n" + result + s + " = " + step + ";\n";
    }
    if (IsUnary(row)) return result + r + " = " + description.spelling + left + ";\n";
    std::string right = Operand(row, 1);
    if (description.assigns)
        return left_type + r + " = " + left + ";\n    " + r + " " + description.spelling + " " + right + ";\n";
    switch (row.id) {
    case OP_SUBSCRIPT: return result + r + " = " + left + "[" + right + "];\n";
    case OP_CONDITIONAL: return result + r + " = " + left + " ? " + right + " : " + right + ";\n";
    case OP_ALTERNATIVES: return result + r + " = a_b ? " + left + " : " + right + ";\n";
    default: return result + r + " = " + left + " " + description.spelling + " " + right + ";\n";
    }
}

const TableRow* RowNamedIn(const std::string& line, const std::vector<const TableRow*>& rows) {
    for (size_t at = 0; at < line.size(); ++at) {
        char c = line[at];
        if ((c != 'r' && c != 's') || (at > 0 && (isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_')))
            continue;
        size_t end = at + 1;
        while (end < line.size() && isdigit(static_cast<unsigned char>(line[end]))) ++end;
        if (end == at + 1 || (end < line.size() && (isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')))
            continue;
        int number = atoi(line.c_str() + at + 1);
        for (const TableRow* row : rows)
            if (row->number == number) return row;
    }
    return nullptr;
}

// A Shader XML whose pixel stage uses the rows, with the textures they
// sample.
std::string ShaderXml(const std::vector<const TableRow*>& rows) {
    std::string textures;
    const char* kinds[][3] = {{"t2", "t2", "2D"}, {"t3", "t3", "3D"}, {"tC", "tc", "CUBE"}};
    for (const auto& kind : kinds) {
        bool used = false;
        for (const TableRow* row : rows) used = used || UsesOperand(*row, kind[0]);
        if (used) textures += std::string("    <node id=\"") + kind[1] + "\" type=\"" + kind[2] + "\"/>\n";
    }
    std::string code;
    for (const TableRow* row : rows) code += RowCode(*row);
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
           "  <array id=\"info\">\n    <node id=\"version\" value=\"2\"/>\n    <node id=\"revision\" value=\"3\"/>\n"
           "  </array>\n"
           "  <array id=\"vertex_input\">\n    <node id=\"position\" semantic=\"POSITION\"/>\n"
           "    <node id=\"color\" semantic=\"COLOR\"/>\n    <node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>\n"
           "  </array>\n"
           "  <array id=\"vertex_output\">\n    <node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n"
           "    <node id=\"uv\" type=\"FLOAT2\" semantic=\"TEXTURE_COORDINATE\"/>\n  </array>\n" +
           (textures.empty() ? "" : "  <array id=\"pixel_textures\">\n" + textures + "  </array>\n") +
           "  <array id=\"pixel_output\">\n    <node id=\"color\"/>\n  </array>\n"
           "  <array id=\"sources\">\n"
           "    <node type=\"vertex\"><![CDATA[\nvoid main()\n{\n    output.position = input.position;\n"
           "    output.uv = input.uv;\n}\n]]></node>\n"
           "    <node type=\"pixel\"><![CDATA[\nvoid main()\n{\n" +
           kValues + code + "    output.color = float4(a_f, a_f, a_f, 1.0);\n}\n]]></node>\n  </array>\n</root>\n";
}

// --- Translation -----------------------------------------------------------------

struct Translation {
    bool translated = false;
    std::string pixel;
    std::string log;
};

std::string TextOf(const nByteBuffer& buffer) {
    if (!buffer.data || buffer.size == 0) return "";
    return std::string(reinterpret_cast<const char*>(buffer.data),
                       strnlen(reinterpret_cast<const char*>(buffer.data), static_cast<size_t>(buffer.size)));
}

// The Shader XML translated for the target at the level, as
// `zk-shader-tool -t TARGET -l LEVEL` translates it.
Translation Translate(const std::string& folder, const std::string& xml, int target, int level) {
    std::string path = folder + "/rows.xml";
    std::ofstream file(path, std::ios::binary);
    file << xml;
    file.close();
    Translation t;
    if (!file) {
        t.log = "cannot write " + path;
        return t;
    }
    TranslatorDriver driver;
    driver.Initialize(target, nString(""), false);
    TranslatorDriver::Options options = DefaultToolOptions(folder + "/", target);
    options.level_mask = level;
    t.translated = driver.Translate(nString(path.c_str()), options, true);
    t.log = driver.GetMasterLog().GetText();
    if (t.translated) t.pixel = TextOf(driver.GetTranslatedCode().GetBuffer(PIXEL_SHADER));
    ReleaseReadDatabases();
    return t;
}

// --- Refusals --------------------------------------------------------------------

// The words of a rule that refuses a row on a target; "%s" stands for the
// target's name, "%f" for the row's name, "%l" for the level's. Each rule
// applies as its own table or predicate says, and where one applies the
// row must be refused.
struct RefusalRule {
    const char* words;
    bool (*Applies)(const TableRow& row, int target, int level);
};

bool IsBitwiseRow(const TableRow& row) { return row.is_operator && Translator::IsBitwiseOperator(row.id); }

bool SupportsBitwiseOperators(int target) {
    static std::map<int, bool> supported;
    if (!supported.count(target)) {
        Log log;
        std::unique_ptr<Translator> translator(CreateTranslator(ShaderTarget(target), log));
        supported[target] = translator && translator->SupportsBitwiseOperators();
    }
    return supported[target];
}

const RefusalRule kRefusalRules[] = {
    {"bit-wise operations are not supported.",
     [](const TableRow& row, int target, int) { return IsBitwiseRow(row) && !SupportsBitwiseOperators(target); }},
    // The low level of the targets with levels.
    {"bit-wise operations are not supported in level '%l'.",
     [](const TableRow& row, int target, int level) {
         return IsBitwiseRow(row) && FindTarget(target)->levels && (level & HLSL11_LOW);
     }},
    {"function '%f' is not supported.",
     [](const TableRow& row, int target, int) {
         return target == ESSL20 && !row.is_operator && ESSL20Translator::IsUnsupportedFunction(row.id);
     }},
    {"target '%s' does not support 3D textures.",
     [](const TableRow& row, int target, int) { return UsesOperand(row, "t3") && !FindTarget(target)->textures_3d; }},
};

std::string Replace(std::string text, const char* from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, strlen(from), to);
    return text;
}

// The words of each error of a driver's log ("Error: words", or
// "file(line:column) error: words").
std::vector<std::string> Errors(const std::string& log) {
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        size_t placed = line.find(") error: ");
        if (line.compare(0, 7, "Error: ") == 0)
            errors.push_back(line.substr(7));
        else if (placed != std::string::npos)
            errors.push_back(line.substr(placed + 9));
    }
    return errors;
}

std::string RuleWords(const RefusalRule& rule, const TableRow& row, int target, int level) {
    return Replace(Replace(Replace(rule.words, "%s", GetTargetName(target)), "%f", row.name), "%l",
                   GetLevelName(level));
}

// The words of the rules that refuse the row on the target at the level;
// none where it must be taken.
std::set<std::string> RefusalsCalledFor(const TableRow& row, int target, int level) {
    std::set<std::string> words;
    for (const RefusalRule& rule : kRefusalRules)
        if (rule.Applies(row, target, level)) words.insert(RuleWords(rule, row, target, level));
    return words;
}

// Empty when the row's refusal is what the rules call for: each error has
// the words of a rule that applies; else the errors no such rule explains.
std::string UnexplainedErrors(const std::set<std::string>& called_for, const std::string& log) {
    std::vector<std::string> errors = Errors(log);
    if (errors.empty()) return "a refusal without an error: " + log;
    std::string unexplained;
    for (const std::string& error : errors)
        if (!called_for.count(error)) unexplained += error + "\n";
    return unexplained;
}

// --- Compiling -------------------------------------------------------------------

bool IsGLFamily(int target) { return (target & (ESSL | GLSL)) != 0; }

// The lines the compiled file holds in front of the text.
int LinesInFront(int target, const std::string& text) {
    return IsGLFamily(target) ? 1 : LinesInFrontOfHLSL(target, text);  // the version line, or macros
}

// True when glslang takes the text, or `limit` (else -1) stands in its way.
bool Compiles(int target, const std::string& text, std::string* messages, int* limit) {
    if (IsGLFamily(target)) return CompilesWithGlslang(target, PIXEL_SHADER, text.c_str(), messages, limit);
    return CompilesAsHLSL(target, PIXEL_SHADER, text.c_str(), messages, false, limit);
}

// glslang's errors, without the lines that only name the file.
std::string ErrorLines(const std::string& messages) {
    std::string errors;
    std::istringstream lines(messages);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, 6, "ERROR:") == 0) errors += line + "\n";
    return errors.empty() ? messages : errors;
}

// --- The walk --------------------------------------------------------------------

struct Run {
    std::string folder;
    int target;
    int level;
    std::string where;  // the target, and the level where it has levels
    std::vector<std::string> failures;
    int refused = 0;
    int written_alike = 0;  // as another level of the target wrote them
    int not_compiled = 0;   // of the rows compiled in a batch
    int left_out[kGlslangLimitCount] = {};
    // Each row's text alone, for the rows the target takes.
    std::map<const TableRow*, std::string> alone;
};

void Fail(Run& run, const TableRow& row, const std::string& what) {
    run.failures.push_back(Label(row) + " on " + run.where + ": " + what);
}

// The row's text alone, refused by glslang in a batch: a limit of glslang's,
// or a failure.
void CheckAlone(Run& run, const TableRow& row) {
    ++run.not_compiled;
    std::string messages;
    const std::string& text = run.alone[&row];
    int limit = -1;
    if (!Compiles(run.target, text, &messages, &limit))
        Fail(run, row, "translated, but glslang refuses the text:\n" + ErrorLines(messages) + "--- text:\n" + text);
    else if (limit >= 0)
        ++run.left_out[limit];
    else
        Fail(run, row, "compiles alone, but not among the other rows");
}

// The rows compiled together; where glslang refuses them, the rows it
// refuses are found and checked alone. Each call removes a row or halves
// the rows.
void CompileBatch(Run& run, std::vector<const TableRow*> rows) {
    while (!rows.empty()) {
        Translation t = Translate(run.folder, ShaderXml(rows), run.target, run.level);
        if (!t.translated) {
            run.failures.push_back(std::to_string(rows.size()) + " rows taken alone on " + run.where +
                                   " are refused together:\n" + t.log);
            return;
        }
        // A limit met in a batch stands for the row at its line alone:
        // glslang read no further.
        std::string messages;
        int limit = -1;
        if (Compiles(run.target, t.pixel, &messages, &limit) && limit < 0) return;
        if (rows.size() == 1) {
            CheckAlone(run, *rows[0]);
            return;
        }
        int line = FirstErrorLine(messages, LinesInFront(run.target, t.pixel));
        std::istringstream text(t.pixel);
        std::string at;
        for (int i = 0; i < line && std::getline(text, at);) ++i;
        const TableRow* found = line > 0 ? RowNamedIn(at, rows) : nullptr;
        if (!found) {
            std::vector<const TableRow*> half(rows.begin(), rows.begin() + rows.size() / 2);
            CompileBatch(run, half);
            rows.erase(rows.begin(), rows.begin() + rows.size() / 2);
            continue;
        }
        CheckAlone(run, *found);
        rows.erase(std::find(rows.begin(), rows.end(), found));
    }
}

// What the rows of a target and level met: compiled, refused by a rule,
// written as another level of the target wrote them, or left out for a
// limit of glslang's (or failed).
void PrintReach(const Run& run, size_t batched) {
    printf("%s: %zu rows compiled, %i refused, %i written as by another level", run.where.c_str(),
           batched - size_t(run.not_compiled), run.refused, run.written_alike);
    for (int i = 0; i < kGlslangLimitCount; ++i)
        if (run.left_out[i] > 0) printf(", %i left out for glslang's limit: %s", run.left_out[i], kGlslangLimits[i].pattern);
    printf("\n");
}

struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/zk_table_rows_XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_TRUE(made) << "cannot make a scratch folder";
        if (made) path = made;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// Each row on each target of the family and each of its levels: refused by
// a rule, or compiled; the failures are printed, with what the rows met of
// glslang's limits.
void CheckRows(const std::vector<TableRow>& rows, bool gl_family) {
    SetUpEngineForDriverTests();
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    std::vector<std::string> failures;
    for (const TargetDescription& description : kTargets) {
        if (IsGLFamily(description.bit) != gl_family) continue;
        // The texts a target's other level wrote the same are not compiled
        // again.
        std::set<std::string> checked;
        for (int l = 0; l < (description.levels ? kLevelCount : 1); ++l) {
            Run run;
            run.folder = folder.path;
            run.target = description.bit;
            run.level = description.levels ? kLevels[l].bit : HLSL11_DEFAULT;
            run.where = std::string(description.name) + (description.levels ? std::string(" ") + kLevels[l].name : "");
            std::vector<const TableRow*> taken;
            for (const TableRow& row : rows) {
                Translation t = Translate(run.folder, ShaderXml({&row}), run.target, run.level);
                std::set<std::string> called_for = RefusalsCalledFor(row, run.target, run.level);
                if (!t.translated) {
                    ++run.refused;
                    std::string unexplained = UnexplainedErrors(called_for, t.log);
                    if (!unexplained.empty()) Fail(run, row, "refused, though no rule calls for it:\n" + unexplained);
                    continue;
                }
                if (!called_for.empty()) Fail(run, row, "taken, though a rule refuses it: " + *called_for.begin());
                int limit = FindGlslangLimitInText(run.target, t.pixel, !IsGLFamily(run.target));
                if (limit >= 0) {
                    ++run.left_out[limit];
                } else if (checked.insert(t.pixel).second) {
                    run.alone[&row] = t.pixel;
                    taken.push_back(&row);
                } else {
                    ++run.written_alike;
                }
            }
            CompileBatch(run, taken);
            failures.insert(failures.end(), run.failures.begin(), run.failures.end());
            PrintReach(run, taken.size());
        }
    }
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

TEST(TableRows, EveryBuiltInOverloadIsRefusedByARuleOrCompilesOnTheGLFamily) { CheckRows(OverloadRows(), true); }
TEST(TableRows, EveryBuiltInOverloadIsRefusedByARuleOrCompilesOnTheHLSLFamily) { CheckRows(OverloadRows(), false); }
TEST(TableRows, EveryOperatorRowIsRefusedByARuleOrCompilesOnTheGLFamily) { CheckRows(OperatorRows(), true); }
TEST(TableRows, EveryOperatorRowIsRefusedByARuleOrCompilesOnTheHLSLFamily) { CheckRows(OperatorRows(), false); }

}  // namespace
}  // namespace testing
}  // namespace ShaderTool
