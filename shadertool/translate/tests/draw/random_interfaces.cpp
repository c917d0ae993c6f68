#include "shadertool/translate/tests/draw/random_interfaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "shadertool/frontend/log.h"
#include "shadertool/frontend/shader_info.h"
#include "shadertool/shader_xml/shader_reader.h"
#include "shadertool/shader_xml/shader_xml_words.h"
#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/tests/draw/draw_inputs.h"
#include "shadertool/translate/tests/draw/draw_marks.h"
#include "shadertool/translate/tests/draw/random_expressions.h"
#include "shadertool/translate/tests/draw/random_run.h"
#include "shadertool/translate/tests/language_words.h"

namespace ShaderTool {
namespace draw {

namespace {

const char* const kComponents = "xyzw";
// A target of each family, whose inputs the drawing gives the family.
constexpr int kGLTarget = ESSL30;
constexpr int kD3DTarget = HLSL11;
const int kGLFamily = ESSL | GLSL;
const char* const kGLFamilyList = "ESSL,GLSL";
const char* const kD3DFamilyList = "HLSL,PSSL";

// Texel centres of the drawing's 4-texel textures.
const double kTexelCentres[] = {0.125, 0.375, 0.625, 0.875};

const VariableTypeWord& TypeWord(int row) { return kVariableTypes[row]; }
int Rows(const VariableTypeWord& t) { return t.matrix_size ? t.matrix_size : 1; }
int Width(const VariableTypeWord& t) { return t.matrix_size ? t.matrix_size : t.vector_size; }
bool IsMatrix(const VariableTypeWord& t) { return t.matrix_size != 0; }
// The values one element of a constant holds.
int ElementWidth(const InterfaceConstant& c) {
    const VariableTypeWord& t = TypeWord(c.type);
    return IsMatrix(t) ? t.matrix_size * t.matrix_size : 4;
}

int TypeRow(const char* name) {
    for (int i = 0; i < kVariableTypeCount; ++i)
        if (std::string(kVariableTypes[i].name) == name) return i;
    return -1;
}

bool IsPositionOutput(const InterfaceOutput& output) {
    return output.semantic >= 0 && kVertexOutputSemantics[output.semantic].value == OUTPUT_POSITION;
}

int OutputSemanticRow(int semantic) {
    for (int i = 0; i < kVertexOutputSemanticCount; ++i)
        if (kVertexOutputSemantics[i].value == semantic) return i;
    return -1;
}

FamilyValue Constant(double value) {
    FamilyValue v;
    v.gl.c = v.d3d.c = value;
    return v;
}

void AddScaled(FamilyValue* sum, const FamilyValue& term, double weight) {
    for (auto [to, from] : {std::pair<Affine*, const Affine*>{&sum->gl, &term.gl}, {&sum->d3d, &term.d3d}}) {
        to->c += weight * from->c;
        to->x += weight * from->x;
        to->y += weight * from->y;
    }
}

// The affine value through the quad's corners (kQuadCorners: bottom-left,
// bottom-right, top-left, top-right).
Affine Fit(const VertexValues& values, int component) {
    Affine a;
    a.x = (values.values[1][component] - values.values[0][component]) / 2;
    a.y = (values.values[2][component] - values.values[0][component]) / 2;
    a.c = values.values[0][component] + a.x + a.y;
    return a;
}

// What the drawing gives a vertex input of the semantic, per family.
FamilyValue InputValue(int semantic_bit, int component) {
    ShaderInfo info;
    ShaderVertexInputVariable input;
    input.id = "v";
    input.semantic = semantic_bit;
    info.vertex_input.InsertLast(input);
    VertexValues gl, d3d;
    FamilyValue value;
    if (VertexInputValues(info, kGLTarget, "v", &gl)) value.gl = Fit(gl, component);
    if (VertexInputValues(info, kD3DTarget, "v", &d3d)) value.d3d = Fit(d3d, component);
    return value;
}

// A component the code reads: its text, and its value.
struct Term {
    std::string text;
    bool integer = false;
    FamilyValue value;
};

// A sum of terms with weights of their own: a component an output takes.
struct Slot {
    bool integer = false;
    double base = 0;
    std::vector<std::pair<double, const Term*>> parts;

    std::string Text() const {
        std::string text = integer ? IntLiteral(static_cast<int>(base)) : FloatLiteral(base);
        for (const auto& [weight, term] : parts) {
            std::string operand = term->integer && !integer ? "float(" + term->text + ")" : term->text;
            text += " + " + (integer ? IntLiteral(static_cast<int>(weight)) : FloatLiteral(weight)) + " * " + operand;
        }
        return text;
    }
    FamilyValue Value() const {
        FamilyValue value = Constant(base);
        for (const auto& [weight, term] : parts) AddScaled(&value, term->value, weight);
        return value;
    }
};

// The ids of a file's arrays, for the reader's rule on ids.
struct IdList {
    const char* what;  // as the reader's message names the list
    std::vector<std::string> ids;
};

std::vector<IdList> IdLists(const RandomInterface& file, const char** array_names) {
    IdList inputs{"vertex input variable", {}}, outputs{"vertex output variable", {}},
        textures{"pixel texture variable", {}}, pixel{"pixel output variable", {}};
    IdList vertex_constants{array_names[0], {}}, pixel_constants{array_names[1], {}};
    for (const InterfaceInput& i : file.inputs) inputs.ids.push_back(i.id);
    for (const InterfaceOutput& o : file.outputs) outputs.ids.push_back(o.id);
    for (const InterfaceTexture& t : file.textures) textures.ids.push_back(t.id);
    for (const PixelOutput& p : file.pixel_outputs) pixel.ids.push_back(p.id);
    for (const InterfaceConstant& c : file.constants) {
        if (c.vertex) vertex_constants.ids.push_back(c.id);
        if (c.pixel) pixel_constants.ids.push_back(c.id);
    }
    // In the order the reader reads the arrays.
    return {inputs, vertex_constants, outputs, pixel_constants, textures, pixel};
}

int Format(const RandomInterface& file) {
    int format = 0;
    for (const InterfaceInput& input : file.inputs) format |= kVertexInputSemantics[input.semantic].bit;
    return format;
}

bool IsFormat(int format) {
    const int* end = kVertexFormats + kVertexFormatCount;
    return std::find(kVertexFormats, end, format) != end;
}

// The reader's refusals: it reads the arrays in order and stops after the
// first that fails, having named each fault of that one.
std::vector<std::string> ReaderRefusals(const RandomInterface& file) {
    const char* array_names[] = {kShaderXMLArrays[ARRAY_VERTEX_CONSTANTS].name,
                                 kShaderXMLArrays[ARRAY_PIXEL_CONSTANTS].name};
    std::vector<IdList> lists = IdLists(file, array_names);
    for (size_t l = 0; l < lists.size(); ++l) {
        std::vector<std::string> refusals;
        for (const std::string& id : lists[l].ids) {
            if (id[0] != '_') continue;
            bool constants = l == 1 || l == 3;
            refusals.push_back(constants ? "constant variable (" + std::string(lists[l].what) +
                                               ") id starts with an underscore."
                                         : std::string(lists[l].what) + " id starts with an underscore.");
        }
        if (l == 0 && !IsFormat(Format(file))) refusals.push_back("vertex input format is invalid.");
        // A list takes no node after one it refuses: without its first, the
        // file has no pixel output.
        if (l + 1 == lists.size() && !lists[l].ids.empty() && lists[l].ids[0][0] == '_')
            refusals.push_back("at least one pixel output variable must be declared.");
        if (!refusals.empty()) return refusals;
    }
    return {};
}

std::string Join(const std::vector<std::string>& items, const char* between) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i ? between : "") + items[i];
    return text;
}

std::string TargetList(int mask) {
    std::vector<std::string> names;
    for (const TargetDescription& t : kTargets)
        if (mask & t.bit) names.push_back(t.name);
    return Join(names, ",");
}

// ---- the rules, as the shader author's guide states them -------------------
//
// Written here, not asked of the tool: a rule the tool drops, or a word its
// tables refuse too many or too few, must show as a refusal the file does
// not expect, or one it expects and does not get.

// What each target takes of an interface.
struct TargetRules {
    int target;
    int pixel_outputs;  // the render targets it binds
    bool textures_3d;
    bool int_outputs, bool_outputs;  // vertex outputs of those types
};
const TargetRules kTargetRules[] = {
    {ESSL20, 1, false, false, false}, {ESSL30, 4, true, true, false}, {GLSL21, 1, true, false, false},
    {GLSL31, 8, true, true, false},   {HLSL9, 4, true, true, true},   {HLSL11, 8, true, true, true},
    {PSSL, 8, true, true, true},
};

const TargetRules& RulesOf(int target) {
    return *std::find_if(std::begin(kTargetRules), std::end(kTargetRules),
                         [&](const TargetRules& r) { return r.target == target; });
}

// The stages' special inputs: the member of `input` each stage has beside
// the interface's, so that an id of that list could never be read.
const char* const kVertexSpecials[] = {"instance_id", "vertex_id", nullptr};
const char* const kPixelSpecials[] = {"face_direction", "is_front_facing", nullptr};

// The names the HLSL family's texts declare themselves (their structures,
// and the constant buffer of HLSL11 and PSSL).
const char* const kD3DTextNames[] = {"VertexInput", "VertexOutput", "PixelInput", "PixelOutput", nullptr};
const char* const kConstantBufferNames[] = {"Constants", nullptr};

// Scalar type names whose sized forms ("half4", "float2x3") the HLSL family
// takes for types; ZKSL's own types are ZKSL words.
const char* const kD3DSizedScalars[] = {"bool",       "int",        "uint",     "dword",    "half",
                                        "float",      "double",     "min16float", "min10float", "min16int",
                                        "min12int",   "min16uint",  nullptr};
const char* const kPSSLSizedScalars[] = {"bool",     "int",        "uint",       "half",     "float",
                                         "double",   "short",      "ushort",     "long",     "ulong",
                                         "min16float", "min10float", "min16int", "min12int", "min16uint",
                                         nullptr};

bool IsSize(char c) { return c >= '1' && c <= '4'; }

bool IsSizedForm(const std::string& id, const char* const* scalars) {
    for (; *scalars; ++scalars) {
        size_t n = strlen(*scalars);
        if (id.compare(0, n, *scalars) != 0) continue;
        std::string sizes = id.substr(n);
        if ((sizes.size() == 1 && IsSize(sizes[0])) ||
            (sizes.size() == 3 && IsSize(sizes[0]) && sizes[1] == 'x' && IsSize(sizes[2])))
            return true;
    }
    return false;
}

// Words of the HLSL family's languages that the compilers of one dialect
// keep and the others take as names, as the guide's table of the names
// each target refuses gives them: the effect syntax of shader model 3's
// compilers, and the rasterizer-ordered views of shader model 5.1.
struct DialectWords {
    int targets;
    const char* const* words;
};
const char* const kShaderModel3EffectWords[] = {"texture1D",   "texture2D",    "texture3D",    "textureCUBE",
                                                "pixelshader", "vertexshader", "PIXELSHADER",  "VERTEXSHADER",
                                                nullptr};
const char* const kRasterizerOrderedViews[] = {
    "RasterizerOrderedBuffer",    "RasterizerOrderedByteAddressBuffer", "RasterizerOrderedStructuredBuffer",
    "RasterizerOrderedTexture1D", "RasterizerOrderedTexture2D",         "RasterizerOrderedTexture3D",
    nullptr};
const DialectWords kDialectWords[] = {{HLSL9, kShaderModel3EffectWords}, {HLSL11, kRasterizerOrderedViews}};

// A keyword, reserved word or type name of a language the target's family
// writes. ZKSL's words are refused on every target before this is asked,
// and its names (input, main) are no words of the targets.
bool IsTargetWord(int target, const std::string& id) {
    for (const DialectWords& dialect : kDialectWords)
        if (testing::ListHolds(dialect.words, id.c_str())) return (dialect.targets & target) != 0;
    for (int i = 0; i < testing::kLanguageWordCount; ++i) {
        const testing::LanguageWords& language = testing::kLanguageWords[i];
        if (strcmp(language.language, "ZKSL") == 0 || !(language.family & target)) continue;
        if (testing::ListHolds(language.keywords, id.c_str())) return true;
    }
    return false;
}

// Whether the target cannot write the id of a vertex input, vertex output
// or pixel output (`bare`), or of a constant or texture. The GL family
// writes every id after a prefix, and GLSL keeps the names that hold "__";
// the HLSL family writes the first three as they stand, as members of its
// structures, the others after prefixes.
bool IsIdRefusedOn(int target, const std::string& id, bool bare) {
    if (target & kGLFamily) return id.find("__") != std::string::npos;
    if (!bare) return false;
    if (IsTargetWord(target, id) || testing::ListHolds(kD3DTextNames, id.c_str())) return true;
    if (target != HLSL9 && testing::ListHolds(kConstantBufferNames, id.c_str())) return true;
    return IsSizedForm(id, target == PSSL ? kPSSLSizedScalars : kD3DSizedScalars);
}

// An id of the interface, in the order the reader reads the lists.
struct NamedId {
    const char* kind;  // as the messages name it
    std::string id;
    bool bare;
    const char* const* specials;  // the special inputs of the stage that reads it from `input`
    const char* stage;
};

std::vector<NamedId> NamedIds(const RandomInterface& file) {
    std::vector<NamedId> ids;
    for (const InterfaceInput& i : file.inputs) ids.push_back({"vertex input", i.id, true, kVertexSpecials, "vertex"});
    for (const InterfaceConstant& c : file.constants)
        if (c.vertex) ids.push_back({"shader constant", c.id, false, nullptr, nullptr});
    for (const InterfaceOutput& o : file.outputs) ids.push_back({"vertex output", o.id, true, kPixelSpecials, "pixel"});
    for (const InterfaceConstant& c : file.constants)
        if (c.pixel) ids.push_back({"shader constant", c.id, false, nullptr, nullptr});
    for (const InterfaceTexture& t : file.textures) ids.push_back({"pixel texture", t.id, false, nullptr, nullptr});
    for (const PixelOutput& p : file.pixel_outputs) ids.push_back({"pixel output", p.id, true, nullptr, nullptr});
    return ids;
}

// The refusal every target makes of the id; empty for none.
std::string EveryTargetRefusal(const NamedId& id) {
    const std::string head = std::string(id.kind) + " '" + id.id + "'";
    if (testing::IsZKSLWord(id.id.c_str())) return head + " is a word of ZKSL, which the code cannot name.";
    if (id.specials && testing::ListHolds(id.specials, id.id.c_str()))
        return head + " has the name of the " + id.stage + " stage's special input 'input." + id.id + "'.";
    return "";
}

// "FLOAT4", or "FLOAT4 with count 3".
std::string Declaration(const InterfaceConstant& c) {
    std::string word = TypeWord(c.type).name;
    return c.count == 1 ? word : word + " with count " + std::to_string(c.count);
}

// The GL family declares a constant of both stages once for the program:
// the stages must declare it alike.
std::vector<std::string> SharedConstantRefusals(const RandomInterface& file, const std::string& target) {
    std::vector<std::string> refusals;
    for (const InterfaceConstant& pixel : file.constants) {
        if (!pixel.pixel) continue;
        for (const InterfaceConstant& vertex : file.constants)
            if (vertex.vertex && vertex.id == pixel.id && (vertex.type != pixel.type || vertex.count != pixel.count))
                refusals.push_back("shader constant '" + pixel.id + "' is " + Declaration(vertex) +
                                   " among the vertex constants and " + Declaration(pixel) +
                                   " among the pixel constants: target '" + target +
                                   "' declares one constant of a name for both stages.");
    }
    return refusals;
}

std::vector<std::string> CapabilityRefusals(const RandomInterface& file, const TargetRules& rules,
                                            const std::string& target) {
    std::vector<std::string> refusals;
    int outputs = static_cast<int>(file.pixel_outputs.size());
    if (outputs > 1 && rules.pixel_outputs == 1)
        refusals.push_back("target '" + target + "' does not support multiple pixel outputs.");
    else if (outputs > rules.pixel_outputs)
        refusals.push_back("target '" + target + "' supports at most " + std::to_string(rules.pixel_outputs) +
                           " pixel outputs, the file has " + std::to_string(outputs) + ".");
    bool volume = std::any_of(file.textures.begin(), file.textures.end(),
                              [](const InterfaceTexture& t) { return kTextureTypes[t.kind].value == TEXTURE_3D; });
    if (!rules.textures_3d && volume) refusals.push_back("target '" + target + "' does not support 3D textures.");
    return refusals;
}

// The type's own name in ZKSL: float3, int2, float3x3.
std::string ZKSLTypeName(const VariableTypeWord& type) {
    std::string name;
    for (char c : std::string(type.name)) name += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return name;
}

// The position has four components on every target, and is refused once
// when it has not; its type is asked no more of each target.
std::string PositionRefusal(const RandomInterface& file) {
    for (const InterfaceOutput& output : file.outputs)
        if (IsPositionOutput(output) && output.type != TypeRow("FLOAT4"))
            return "vertex output '" + output.id + "' of semantic 'POSITION' is " + TypeWord(output.type).name +
                   ": the position is a FLOAT4 on every target.";
    return "";
}

std::vector<std::string> OutputTypeRefusals(const RandomInterface& file, const TargetRules& rules,
                                            const std::string& target) {
    std::vector<std::string> refusals;
    for (const InterfaceOutput& output : file.outputs) {
        const VariableTypeWord& type = TypeWord(output.type);
        bool taken = type.basic_type == TYPE_INT    ? rules.int_outputs
                     : type.basic_type == TYPE_BOOL ? rules.bool_outputs
                                                    : true;
        if (!taken && !IsPositionOutput(output))
            refusals.push_back("vertex output '" + output.id + "' of type '" + ZKSLTypeName(type) +
                               "' is not supported on target '" + target + "'.");
    }
    return refusals;
}

}  // namespace

// ---- refusals --------------------------------------------------------------

std::vector<std::string> ExpectedRefusals(const RandomInterface& file, int target) {
    std::vector<std::string> refusals = ReaderRefusals(file);
    if (!refusals.empty() || !(file.targets & target)) return refusals;
    const TargetRules& rules = RulesOf(target);
    const std::string name = TargetList(target);
    // What the file asks of the target and its interface are checked, and
    // reported, before any code is read.
    refusals = CapabilityRefusals(file, rules, name);
    for (const NamedId& id : NamedIds(file)) {
        std::string every = EveryTargetRefusal(id);
        if (!every.empty())
            refusals.push_back(every);
        else if (IsIdRefusedOn(target, id.id, id.bare))
            refusals.push_back(std::string(id.kind) + " '" + id.id + "' is not supported on target '" + name + "'.");
    }
    std::string position = PositionRefusal(file);
    if (!position.empty()) refusals.push_back(position);
    std::vector<std::string> types = OutputTypeRefusals(file, rules, name);
    refusals.insert(refusals.end(), types.begin(), types.end());
    if (target & kGLFamily) {
        std::vector<std::string> shared = SharedConstantRefusals(file, name);
        refusals.insert(refusals.end(), shared.begin(), shared.end());
    }
    return refusals;
}

// ---- generation ------------------------------------------------------------

InterfaceGenerator::InterfaceGenerator(uint32_t seed) : random(seed) {
    // Words an id may be: ZKSL's own words among them, which every target
    // refuses. Ids that begin with "_" come only where a file means the
    // reader to refuse them.
    for (const std::string& word : testing::AllLanguageWords()) {
        bool identifier = !word.empty() && (isalpha(static_cast<unsigned char>(word[0])));
        for (char c : word) identifier = identifier && (isalnum(static_cast<unsigned char>(c)) || c == '_');
        if (identifier) words.push_back(word);
    }
    for (const char* const* name : {kD3DTextNames, kConstantBufferNames})
        for (; *name; ++name) words.push_back(*name);
    for (const char* const* special : {kVertexSpecials, kPixelSpecials})
        for (; *special; ++special) specials.push_back(*special);
}

int InterfaceGenerator::Below(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }

bool InterfaceGenerator::Untaken(const std::string& id, const std::vector<std::string>& taken) const {
    return std::find(taken.begin(), taken.end(), id) == taken.end();
}

// A plain id, or now and then a word; else, now and then, an id of another
// of the file's lists, or the name of a special input.
std::string InterfaceGenerator::Id(const char* plain_prefix, int index, int word_percent,
                                   std::vector<std::string>* taken, bool from_other_lists) {
    const std::string plain = plain_prefix + std::to_string(index);
    std::string id = plain;
    for (int tries = 0; tries < 8 && Chance(word_percent); ++tries) {
        const std::string& word = words[static_cast<size_t>(Below(static_cast<int>(words.size())))];
        if (Untaken(word, *taken)) {
            id = word;
            break;
        }
    }
    const bool word = id != plain;
    if (!word && from_other_lists && !ids_so_far.empty() && Chance(10)) {
        const std::string& other = ids_so_far[static_cast<size_t>(Below(static_cast<int>(ids_so_far.size())))];
        if (Untaken(other, *taken)) id = other;
    }
    if (!word && Chance(2)) {
        const std::string& special = specials[static_cast<size_t>(Below(static_cast<int>(specials.size())))];
        if (Untaken(special, *taken)) id = special;
    }
    taken->push_back(id);
    ids_so_far.push_back(id);
    ++(word ? ids->word_ids : ids->plain_ids);
    return id;
}

void InterfaceGenerator::ChooseInputs(RandomInterface* file, int word_percent) {
    int format = kVertexFormats[Below(kVertexFormatCount)];
    std::vector<int> rows;
    for (int i = 0; i < kVertexInputSemanticCount; ++i)
        if (format & kVertexInputSemantics[i].bit) rows.push_back(i);
    std::shuffle(rows.begin(), rows.end(), random);
    std::vector<std::string> taken;
    for (int row : rows)
        file->inputs.push_back({Id("i", static_cast<int>(file->inputs.size()), word_percent, &taken), row});
}

void InterfaceGenerator::ChooseOutputs(RandomInterface* file, int word_percent) {
    bool with_bool = !(file->targets & HLSL);
    std::vector<int> rows;
    int left = kMaximumVertexOutputRows - 1;  // the position takes one
    int wanted = Below(8);
    for (int i = 0; i < wanted && left > 0; ++i) {
        std::vector<int> fitting;
        for (int t = 0; t < kVariableTypeCount; ++t) {
            const VariableTypeWord& type = TypeWord(t);
            if (Rows(type) > left || (type.basic_type == TYPE_BOOL && !with_bool)) continue;
            if (for_small_targets && type.basic_type == TYPE_INT) continue;
            fitting.push_back(t);
        }
        rows.push_back(fitting[static_cast<size_t>(Below(static_cast<int>(fitting.size())))]);
        left -= Rows(TypeWord(rows.back()));
    }
    if (with_bool && std::none_of(rows.begin(), rows.end(), [](int t) { return TypeWord(t).basic_type == TYPE_BOOL; }))
        rows.push_back(TypeRow("BOOL"));
    std::vector<std::string> taken;
    int position = Below(static_cast<int>(rows.size()) + 1);
    for (size_t i = 0; i <= rows.size(); ++i) {
        InterfaceOutput output;
        if (static_cast<int>(i) == position) {
            output.type = TypeRow("FLOAT4");
            output.semantic = OutputSemanticRow(OUTPUT_POSITION);
        } else {
            output.type = rows[i < static_cast<size_t>(position) ? i : i - 1];
            int choice = Below(5);
            int semantic = choice < 2 ? OUTPUT_COLOR : OUTPUT_TEXTURE_COORDINATE;
            output.semantic = choice == 4 ? -1 : OutputSemanticRow(semantic);
        }
        output.id = Id("v", static_cast<int>(i), word_percent, &taken);
        file->outputs.push_back(output);
    }
    // Instancing hands the instance on under the name the vertex stage
    // reads it by: the pixel stage's `input` has no special of that name.
    if (rows.empty() || !Chance(15)) return;
    size_t o = static_cast<size_t>(Below(static_cast<int>(rows.size())));
    InterfaceOutput& output = file->outputs[o < static_cast<size_t>(position) ? o : o + 1];
    const char* name = kVertexSpecials[Below(2)];
    if (Untaken(name, taken)) output.id = name;
}

void InterfaceGenerator::ChooseConstants(RandomInterface* file) {
    std::vector<int> types;
    for (int t = 0; t < kVariableTypeCount; ++t)
        if (IsConstantVariableType(GetVariableType(TypeWord(t).name, true, 1))) types.push_back(t);
    std::vector<std::string> taken;
    int count = Below(5);
    for (int i = 0; i < count; ++i) {
        InterfaceConstant c;
        // Not an id of another list: two constants of one id are a pair the
        // file means.
        c.id = Id("c", i, 30, &taken, false);
        c.type = types[static_cast<size_t>(Below(static_cast<int>(types.size())))];
        c.count = Chance(60) ? 1 : 2 + Below(2);
        // In one stage, in both alike, or in both otherwise.
        int stages = Below(20);
        c.vertex = stages < 6 || stages >= 12;
        c.pixel = stages >= 6;
        InterfaceConstant pixel;
        bool otherwise = stages >= 18;
        if (otherwise) {
            c.pixel = false;
            pixel = Redeclared(c, types);
        }
        const VariableTypeWord& type = TypeWord(c.type);
        if (!otherwise && type.matrix_size == 4 && c.count == 1 && Chance(30)) c.semantic = Below(kConstantSemanticCount);
        // Where a stage reads an int and the other a float, both read the
        // same whole numbers.
        bool integer = type.basic_type == TYPE_INT || (otherwise && TypeWord(pixel.type).basic_type == TYPE_INT);
        for (int v = 0; c.semantic < 0 && v < ElementWidth(c) * c.count; ++v)
            c.values.push_back(integer ? Below(9) - 4 : (Below(17) - 8) / 8.0);
        file->constants.push_back(c);
        if (!otherwise) continue;
        // The drawing sets both from the one `set` mark, which may give
        // no more values than either stage's element holds times the vertex
        // constant's count; each stage reads them as laid out for its own
        // declaration, zeros after them.
        size_t given = static_cast<size_t>(std::min(ElementWidth(c), ElementWidth(pixel)) * c.count);
        std::fill(c.values.begin() + static_cast<long>(std::min(given, c.values.size())), c.values.end(), 0.0);
        file->constants.back().values = c.values;
        pixel.values = c.values;
        pixel.values.resize(static_cast<size_t>(ElementWidth(pixel) * pixel.count), 0.0);
        file->constants.push_back(pixel);
    }
}

// The pixel stage's declaration of a vertex constant's id: of another
// type, another count, or INT4 against FLOAT4.
InterfaceConstant InterfaceGenerator::Redeclared(InterfaceConstant& vertex, const std::vector<int>& types) {
    InterfaceConstant pixel = vertex;
    pixel.vertex = false;
    pixel.pixel = true;
    switch (Below(3)) {
    case 0:
        while (pixel.type == vertex.type) pixel.type = types[static_cast<size_t>(Below(static_cast<int>(types.size())))];
        break;
    case 1:
        while (pixel.count == vertex.count) pixel.count = 1 + Below(3);
        break;
    default:
        vertex.type = TypeRow(Chance(50) ? "INT4" : "FLOAT4");
        pixel.type = TypeRow(vertex.type == TypeRow("INT4") ? "FLOAT4" : "INT4");
        break;
    }
    return pixel;
}

void InterfaceGenerator::ChooseTextures(RandomInterface* file) {
    std::vector<std::string> taken;
    int count = Below(5);
    for (int i = 0; i < count; ++i) {
        InterfaceTexture t;
        t.id = Id("t", i, 30, &taken);
        do
            t.kind = Below(kTextureTypeCount);
        while (for_small_targets && kTextureTypes[t.kind].value == TEXTURE_3D);
        for (int m = 0; m < 6; ++m)
            if (Chance(50)) t.modes[m] = Below(m < 3 ? kAddressModeCount : kFilterModeCount);
        file->textures.push_back(t);
    }
}

void InterfaceGenerator::ChoosePixelOutputs(RandomInterface* file, int word_percent) {
    // Up to ten: HLSL9 and ESSL30 bind four, the others that take several
    // eight.
    int count = Chance(40) ? 1 : Chance(70) ? 2 + Below(3) : Chance(65) ? 5 + Below(4) : 9 + Below(2);
    std::vector<std::string> taken;
    for (int i = 0; i < count; ++i) {
        PixelOutput output;
        output.id = Id("o", i, word_percent, &taken);
        file->pixel_outputs.push_back(output);
    }
}

// A position of another type than FLOAT4, which every target refuses.
void InterfaceGenerator::RetypePosition(RandomInterface* file) {
    for (InterfaceOutput& output : file->outputs) {
        if (!IsPositionOutput(output)) continue;
        do
            output.type = Below(kVariableTypeCount);
        while (output.type == TypeRow("FLOAT4"));
    }
}

// One fault the reader refuses: an id that begins with "_", or vertex
// inputs that make none of the formats.
void InterfaceGenerator::SpoilOneThing(RandomInterface* file) {
    if (Chance(50)) {
        std::vector<std::string*> ids;
        for (InterfaceInput& i : file->inputs) ids.push_back(&i.id);
        for (InterfaceOutput& o : file->outputs) ids.push_back(&o.id);
        for (InterfaceConstant& c : file->constants) ids.push_back(&c.id);
        for (InterfaceTexture& t : file->textures) ids.push_back(&t.id);
        for (PixelOutput& p : file->pixel_outputs) ids.push_back(&p.id);
        std::string* id = ids[static_cast<size_t>(Below(static_cast<int>(ids.size())))];
        *id = "_" + *id;
        return;
    }
    // Without its colour, or with the second texture coordinate, no
    // format has the inputs.
    auto colour = std::find_if(file->inputs.begin(), file->inputs.end(), [](const InterfaceInput& i) {
        return kVertexInputSemantics[i.semantic].bit == INPUT_COLOR;
    });
    if (colour != file->inputs.end() && Chance(50)) {
        file->inputs.erase(colour);
        return;
    }
    for (int row = 0; row < kVertexInputSemanticCount; ++row)
        if (kVertexInputSemantics[row].bit == INPUT_TEXTURE_COORDINATE_1)
            file->inputs.push_back({"i" + std::to_string(file->inputs.size()), row});
}

// ---- the code --------------------------------------------------------------

namespace {

// What the code of a stage reads, and the lines that read it into locals.
class StageReads {
public:
    explicit StageReads(std::vector<std::string>* lines) : lines(lines) {}

    void Read(const std::string& text, bool integer, const FamilyValue& value) {
        terms.push_back(std::make_unique<Term>(Term{text, integer, value}));
    }

    // Rows of a matrix through `floatN(0, .., 1, ..) * m`, as each family
    // reads a row; `element(r, c)` gives the value at row r, column c.
    void ReadMatrix(const std::string& text, int n, const std::vector<int>& rows,
                    const std::function<FamilyValue(int, int)>& element) {
        for (int r : rows) {
            std::string local = "zk_r" + std::to_string(locals++);
            std::string unit;
            for (int c = 0; c < n; ++c) unit += std::string(c ? ", " : "") + (c == r ? "1.0" : "0.0");
            std::string type = "float" + std::to_string(n);
            lines->push_back("    " + type + " " + local + " = " + type + "(" + unit + ") * " + text + ";");
            for (int c = 0; c < n; ++c) Read(local + "." + kComponents[c], false, element(r, c));
        }
    }

    // Each element of a constant: a vector's components, a matrix's rows.
    void ReadConstant(const InterfaceConstant& constant, const std::vector<std::vector<int>>& rows) {
        const VariableTypeWord& type = kVariableTypes[constant.type];
        for (int e = 0; e < constant.count; ++e) {
            std::string text = "constants." + constant.id + (constant.count > 1 ? "[" + std::to_string(e) + "]" : "");
            if (IsMatrix(type)) {
                int n = type.matrix_size;
                ReadMatrix(text, n, rows[static_cast<size_t>(e)], [&](int r, int c) {
                    if (constant.semantic >= 0) return Constant(r == c ? 1 : 0);  // the transforms' identity
                    return Constant(constant.values[static_cast<size_t>(e * n * n + r * n + c)]);
                });
                continue;
            }
            for (int c = 0; c < 4; ++c)
                Read(text + "." + kComponents[c], type.basic_type == TYPE_INT,
                     Constant(constant.values[static_cast<size_t>(e * 4 + c)]));
        }
    }

    std::vector<const Term*> Of(bool integer) const {
        std::vector<const Term*> found;
        for (const auto& t : terms)
            if (t->integer == integer) found.push_back(t.get());
        return found;
    }

    std::vector<const Term*> All() const {
        std::vector<const Term*> all;
        for (const auto& t : terms) all.push_back(t.get());
        return all;
    }

private:
    std::vector<std::unique_ptr<Term>> terms;
    std::vector<std::string>* lines;
    int locals = 0;
};

// The slot of a symmetric matrix's element (r, c) among the n (n + 1) / 2
// it has, the upper triangle row by row.
size_t SymmetricSlot(int n, int r, int c) {
    int i = std::min(r, c), j = std::max(r, c);
    return static_cast<size_t>(i * n - i * (i - 1) / 2 + (j - i));
}

// Each stage's code: the vertex stage reads every vertex input and vertex
// constant into the vertex outputs; the pixel stage reads every vertex
// output but the position, every pixel constant and every texture into the
// pixel outputs.
class CodeWriter {
public:
    CodeWriter(std::mt19937& random, RandomInterface* file)
        : random(random), file(file), vertex(&file->vertex_code), pixel(&file->pixel_code) {}

    void Write() {
        ReadVertexStage();
        WriteVertexOutputs();
        ReadPixelStage();
        WritePixelOutputs();
    }

private:
    std::mt19937& random;
    RandomInterface* file;
    StageReads vertex, pixel;
    std::vector<Slot> slots;                  // the vertex outputs' components
    std::vector<std::vector<size_t>> slots_of;  // by output
    std::vector<const Term*> unread;          // vertex reads no output can take
    const InterfaceOutput* position_output = nullptr;

    int Below(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }
    double Eighths() { return (Below(17) - 8) / 8.0; }

    // Of each element of a matrix constant, a row or more.
    std::vector<std::vector<int>> SomeRows(const InterfaceConstant& constant) {
        std::vector<std::vector<int>> rows;
        int n = kVariableTypes[constant.type].matrix_size;
        for (int e = 0; n && e < constant.count; ++e) {
            std::vector<int> chosen;
            for (int r = 0; r < n; ++r)
                if (Below(2)) chosen.push_back(r);
            if (chosen.empty()) chosen.push_back(Below(n));
            rows.push_back(chosen);
        }
        return rows;
    }

    void ReadVertexStage() {
        for (const InterfaceInput& input : file->inputs) {
            const VertexInputSemanticWord& semantic = kVertexInputSemantics[input.semantic];
            for (int c = 0; c < semantic.vector_size; ++c)
                vertex.Read("input." + input.id + "." + kComponents[c], semantic.basic_type == TYPE_INT,
                            InputValue(semantic.bit, c));
        }
        for (const InterfaceConstant& constant : file->constants)
            if (constant.vertex) vertex.ReadConstant(constant, SomeRows(constant));
    }

    // The reads go round the slots of their kind; int reads go to float
    // slots where there is no int slot.
    void Deal(const std::vector<const Term*>& terms, const std::vector<size_t>& to, bool integer) {
        size_t next = to.empty() ? 0 : static_cast<size_t>(Below(static_cast<int>(to.size())));
        for (const Term* term : terms) {
            if (to.empty()) {
                unread.push_back(term);
                continue;
            }
            double weight = integer ? 1 + Below(2) : (1 + Below(3)) / 8.0;
            slots[to[next++ % to.size()]].parts.push_back({weight, term});
        }
    }

    void MakeSlots() {
        slots_of.resize(file->outputs.size());
        std::vector<size_t> float_slots, int_slots;
        for (size_t o = 0; o < file->outputs.size(); ++o) {
            const InterfaceOutput& output = file->outputs[o];
            const VariableTypeWord& type = kVariableTypes[output.type];
            if (IsPositionOutput(output) || type.basic_type == TYPE_BOOL) continue;
            int n = Width(type);
            for (int s = 0; s < (IsMatrix(type) ? n * (n + 1) / 2 : n); ++s) {
                Slot slot;
                slot.integer = type.basic_type == TYPE_INT;
                slot.base = slot.integer ? Below(7) - 3 : Eighths();
                (slot.integer ? int_slots : float_slots).push_back(slots.size());
                slots_of[o].push_back(slots.size());
                slots.push_back(slot);
            }
        }
        Deal(vertex.Of(false), float_slots, false);
        Deal(vertex.Of(true), int_slots.empty() ? float_slots : int_slots, !int_slots.empty());
    }

    // A matrix is written with rows equal to its columns: the families fill
    // a matrix from its components the other way round.
    std::string OutputValue(InterfaceOutput* output, size_t o) {
        const VariableTypeWord& type = kVariableTypes[output->type];
        int n = Width(type);
        for (int r = 0; r < Rows(type); ++r)
            for (int c = 0; c < n; ++c) {
                size_t s = IsMatrix(type) ? SymmetricSlot(n, r, c) : static_cast<size_t>(c);
                const Slot& slot = slots[slots_of[o][s]];
                output->slots.push_back(slot.Text());
                output->values.push_back(slot.Value());
            }
        if (output->slots.size() == 1) return output->slots[0];
        return ZKSLTypeName(type) + "(" + Join(output->slots, ", ") + ")";
    }

    void WriteVertexOutputs() {
        MakeSlots();
        const InterfaceInput* position_input = nullptr;
        for (const InterfaceInput& input : file->inputs)
            if (kVertexInputSemantics[input.semantic].bit == INPUT_POSITION) position_input = &input;
        std::vector<std::string>& code = file->vertex_code;
        for (size_t o = 0; o < file->outputs.size(); ++o) {
            InterfaceOutput& output = file->outputs[o];
            std::string line = "    output." + output.id + " = ";
            if (IsPositionOutput(output))
                position_output = &output;
            else if (kVariableTypes[output.type].basic_type == TYPE_BOOL)
                code.push_back(line + "true;");
            else
                code.push_back(line + OutputValue(&output, o) + ";");
        }
        if (!position_output || !position_input) return;
        code.insert(code.begin(), "    output." + position_output->id + " = input." + position_input->id + ";");
        // Reads no output takes (where there is none of their kind) are made
        // all the same, times 0, into the position's depth, which is 0.
        std::vector<std::string> texts;
        for (const Term* term : unread) texts.push_back(term->integer ? "float(" + term->text + ")" : term->text);
        if (!texts.empty())
            code.push_back("    output." + position_output->id + ".z = 0.0 * (" + Join(texts, " + ") + ");");
    }

    void ReadPixelStage() {
        for (const InterfaceOutput& output : file->outputs) {
            const VariableTypeWord& type = kVariableTypes[output.type];
            std::string text = "input." + output.id;
            if (&output == position_output) continue;
            if (type.basic_type == TYPE_BOOL) {
                pixel.Read("(" + text + " ? 1.0 : 0.0)", false, Constant(1));
            } else if (IsMatrix(type)) {
                int n = type.matrix_size;
                std::vector<int> every_row;
                for (int r = 0; r < n; ++r) every_row.push_back(r);
                pixel.ReadMatrix(text, n, every_row,
                                 [&](int r, int c) { return output.values[static_cast<size_t>(r * n + c)]; });
            } else {
                for (int c = 0; c < type.vector_size; ++c)
                    pixel.Read(type.vector_size == 1 ? text : text + "." + kComponents[c],
                               type.basic_type == TYPE_INT, output.values[static_cast<size_t>(c)]);
            }
        }
        for (const InterfaceConstant& constant : file->constants)
            if (constant.pixel) pixel.ReadConstant(constant, SomeRows(constant));
        SampleTextures();
    }

    // Each texture at a texel's centre, where every filter gives the texel:
    // the value is the texel the drawing gives there on each family, from
    // its texels as uploaded (the first stored row at t = 0).
    void SampleTextures() {
        ShaderInfo info;
        for (const InterfaceTexture& t : file->textures) {
            ShaderTextureVariable variable;
            variable.id = t.id.c_str();
            variable.type = Type::Texture(TextureKind(kTextureTypes[t.kind].value));
            info.pixel_textures.InsertLast(variable);
        }
        for (size_t i = 0; i < file->textures.size(); ++i) {
            const InterfaceTexture& t = file->textures[i];
            int kind = kTextureTypes[t.kind].value;
            double s = kTexelCentres[Below(4)], u = kTexelCentres[Below(4)], w = kTexelCentres[Below(4)];
            std::string st = FloatLiteral(s) + ", " + FloatLiteral(u);
            std::string coordinate = kind == TEXTURE_2D   ? "float2(" + st + ")"
                                     : kind == TEXTURE_3D ? "float3(" + st + ", " + FloatLiteral(w) + ")"
                                     // Face +X, whose s runs along -z and t along -y.
                                     : "float3(1.0, " + FloatLiteral(1 - 2 * u) + ", " + FloatLiteral(1 - 2 * s) + ")";
            std::string local = "zk_t" + std::to_string(i);
            file->pixel_code.push_back("    float4 " + local + " = sampleTexture(texture." + t.id + ", " + coordinate +
                                       ");");
            Texture gl, d3d;
            TextureFor(info, kGLTarget, t.id, &gl);
            TextureFor(info, kD3DTarget, t.id, &d3d);
            auto texel = [&](const Texture& texture, int c) {
                int column = static_cast<int>(s * 4), row = static_cast<int>(u * 4);
                int slice = kind == TEXTURE_3D ? static_cast<int>(w * 4) : 0;
                size_t at = static_cast<size_t>(((slice * texture.height + row) * texture.width + column) * 4 + c);
                return at < texture.texels.size() ? static_cast<double>(texture.texels[at]) : 0.0;
            };
            for (int c = 0; c < 4; ++c) {
                FamilyValue value;
                value.gl.c = texel(gl, c);
                value.d3d.c = texel(d3d, c);
                pixel.Read(local + "." + kComponents[c], false, value);
            }
        }
    }

    void WritePixelOutputs() {
        std::vector<Slot> channels(file->pixel_outputs.size() * 4);
        for (Slot& channel : channels) channel.base = Eighths();
        size_t next = static_cast<size_t>(Below(static_cast<int>(channels.size())));
        for (const Term* term : pixel.All())
            channels[next++ % channels.size()].parts.push_back({(1 + Below(3)) / 8.0, term});
        for (size_t p = 0; p < file->pixel_outputs.size(); ++p) {
            PixelOutput& output = file->pixel_outputs[p];
            for (size_t c = 0; c < 4; ++c) {
                output.channels.push_back(channels[p * 4 + c].Text());
                output.values.push_back(channels[p * 4 + c].Value());
            }
            file->pixel_code.push_back("    output." + output.id + " = float4(" + Join(output.channels, ",\n        ") +
                                       ");");
        }
    }
};

}  // namespace

RandomInterface InterfaceGenerator::Next() {
    RandomInterface file;
    file.targets = Chance(10) ? kGLFamily : ALL_TARGETS;
    // Some files name their inputs and outputs plainly, so that every
    // target draws them; the others by words now and then, or often.
    static const int kWordPercents[] = {0, 0, 15, 50};
    const int word_percent = kWordPercents[Below(4)];
    ids = &file;
    ids_so_far.clear();
    ChooseConstants(&file);
    ChoosePixelOutputs(&file, word_percent);
    // Now and then a file all targets can draw: one pixel output, no int
    // output, no 3D texture.
    for_small_targets = file.pixel_outputs.size() == 1 && Chance(50);
    ChooseInputs(&file, word_percent);
    ChooseOutputs(&file, word_percent);
    ChooseTextures(&file);
    if (Chance(4)) RetypePosition(&file);
    if (Chance(8)) SpoilOneThing(&file);
    for (int i = 0; i < 3; ++i) file.pixels.push_back({Below(kTargetWidth), Below(kTargetHeight)});
    CodeWriter(random, &file).Write();
    return file;
}

// ---- the file --------------------------------------------------------------

namespace {

void ExpectLines(const RandomInterface& file, std::vector<std::string>* lines) {
    for (const PixelOutput& output : file.pixel_outputs) {
        bool varies = std::any_of(output.values.begin(), output.values.end(),
                                  [](const FamilyValue& v) { return v.gl.Varies() || v.d3d.Varies(); });
        std::vector<std::pair<int, int>> pixels = file.pixels;
        if (!varies) pixels = {{-1, -1}};
        for (const auto& [x, y] : pixels) {
            double X = (x + 0.5) / kTargetWidth * 2 - 1, Y = 1 - (y + 0.5) / kTargetHeight * 2;
            std::vector<double> gl, d3d;
            for (const FamilyValue& v : output.values) {
                gl.push_back(v.gl.At(X, Y));
                d3d.push_back(v.d3d.At(X, Y));
            }
            std::string head = "<!-- expect output " + output.id;
            if (x >= 0) head += " at " + std::to_string(x) + " " + std::to_string(y);
            if (gl == d3d) {
                lines->push_back(head + MarkValues(gl) + " -->");
            } else {
                lines->push_back(head + " " + kGLFamilyList + ":" + MarkValues(gl) + " -->");
                lines->push_back(head + " " + kD3DFamilyList + ":" + MarkValues(d3d) + " -->");
            }
        }
    }
}

// Each refusal once, with the targets that make it.
void ErrorLines(const RandomInterface& file, std::vector<std::string>* lines) {
    std::vector<std::pair<std::string, int>> refusals;
    for (const TargetDescription& t : kTargets)
        for (const std::string& words : ExpectedRefusals(file, t.bit)) {
            auto found =
                std::find_if(refusals.begin(), refusals.end(), [&](const auto& r) { return r.first == words; });
            if (found == refusals.end())
                refusals.push_back({words, t.bit});
            else
                found->second |= t.bit;
        }
    for (const auto& [words, targets] : refusals)
        lines->push_back("<!-- ERROR " + (targets == ALL_TARGETS ? std::string() : TargetList(targets) + " ") + "\"" +
                         words + "\" -->");
}

std::string ConstantNodes(const RandomInterface& file, bool vertex) {
    std::string nodes;
    for (const InterfaceConstant& c : file.constants) {
        if (vertex ? !c.vertex : !c.pixel) continue;
        nodes += "<node id=\"" + c.id + "\" type=\"" + kVariableTypes[c.type].name + "\"";
        if (c.count != 1) nodes += " count=\"" + std::to_string(c.count) + "\"";
        if (c.semantic >= 0) nodes += std::string(" semantic=\"") + kConstantSemantics[c.semantic].name + "\"";
        nodes += "/>";
    }
    return nodes;
}

std::string TextureNode(const InterfaceTexture& t) {
    static const char* const kModeNames[] = {"address_u", "address_v", "address_w",
                                             "filter_mag", "filter_min", "filter_mip"};
    std::string node = "<node id=\"" + t.id + "\" type=\"" + kTextureTypes[t.kind].name + "\"";
    for (int m = 0; m < 6; ++m)
        if (t.modes[m] >= 0)
            node += std::string(" ") + kModeNames[m] + "=\"" + (m < 3 ? kAddressModes : kFilterModes)[t.modes[m]].name +
                    "\"";
    return node + "/>";
}

}  // namespace

bool WriteInterfaceFile(const std::string& path, const RandomInterface& file) {
    std::vector<std::string> lines = {"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "<root>"};
    std::set<std::string> set;
    for (const InterfaceConstant& c : file.constants) {
        // The values after the last that is not 0 stay 0 unset.
        std::vector<double> values = c.values;
        while (!values.empty() && values.back() == 0) values.pop_back();
        if (!values.empty() && set.insert(c.id).second)
            lines.push_back("<!-- set " + c.id + MarkValues(values) + " -->");
    }
    ExpectLines(file, &lines);
    ErrorLines(file, &lines);
    std::string info = "<array id=\"info\"><node id=\"version\" value=\"2\"/><node id=\"revision\" value=\"3\"/>";
    if (file.targets != ALL_TARGETS) info += "<node id=\"target\" value=\"" + TargetList(file.targets) + "\"/>";
    lines.push_back(info + "</array>");
    std::string nodes;
    for (const InterfaceInput& i : file.inputs)
        nodes += "<node id=\"" + i.id + "\" semantic=\"" + kVertexInputSemantics[i.semantic].name + "\"/>";
    lines.push_back("<array id=\"vertex_input\">" + nodes + "</array>");
    lines.push_back("<array id=\"vertex_constants\">" + ConstantNodes(file, true) + "</array>");
    nodes.clear();
    for (const InterfaceOutput& o : file.outputs) {
        nodes += "<node id=\"" + o.id + "\" type=\"" + kVariableTypes[o.type].name + "\"";
        if (o.semantic >= 0) nodes += std::string(" semantic=\"") + kVertexOutputSemantics[o.semantic].name + "\"";
        nodes += "/>";
    }
    lines.push_back("<array id=\"vertex_output\">" + nodes + "</array>");
    lines.push_back("<array id=\"pixel_constants\">" + ConstantNodes(file, false) + "</array>");
    nodes.clear();
    for (const InterfaceTexture& t : file.textures) nodes += TextureNode(t);
    lines.push_back("<array id=\"pixel_textures\">" + nodes + "</array>");
    nodes.clear();
    for (const PixelOutput& p : file.pixel_outputs) nodes += "<node id=\"" + p.id + "\"/>";
    lines.push_back("<array id=\"pixel_output\">" + nodes + "</array>");
    lines.push_back("<array id=\"sources\">");
    lines.push_back("<node type=\"vertex\"><![CDATA[");
    lines.push_back("void main()");
    lines.push_back("{");
    lines.insert(lines.end(), file.vertex_code.begin(), file.vertex_code.end());
    lines.push_back("}");
    lines.push_back("]]></node>");
    lines.push_back("<node type=\"pixel\"><![CDATA[");
    lines.push_back("void main()");
    lines.push_back("{");
    lines.insert(lines.end(), file.pixel_code.begin(), file.pixel_code.end());
    lines.push_back("}");
    lines.push_back("]]></node>");
    lines.push_back("</array>");
    lines.push_back("</root>");
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << "\n";
    out.close();
    return out.good();
}

// ---- reach -----------------------------------------------------------------

void InterfaceReach::Add(const RandomInterface& file) {
    formats.resize(static_cast<size_t>(kVertexFormatCount));
    output_types.resize(static_cast<size_t>(kVariableTypeCount));
    output_semantics.resize(static_cast<size_t>(kVertexOutputSemanticCount) + 1);
    pixel_outputs.resize(kMaximumPixelOutputs);
    constant_types.resize(static_cast<size_t>(kVariableTypeCount));
    texture_kinds.resize(static_cast<size_t>(kTextureTypeCount));
    ++files;
    for (int f = 0; f < kVertexFormatCount; ++f)
        if (Format(file) == kVertexFormats[f]) ++formats[static_cast<size_t>(f)];
    std::map<int, bool> matrix_seen;  // by semantic: a matrix output came before
    for (const InterfaceOutput& o : file.outputs) {
        ++output_types[static_cast<size_t>(o.type)];
        ++output_semantics[o.semantic < 0 ? static_cast<size_t>(kVertexOutputSemanticCount)
                                          : static_cast<size_t>(o.semantic)];
        int semantic = o.semantic < 0 ? OUTPUT_TEXTURE_COORDINATE : kVertexOutputSemantics[o.semantic].value;
        if (matrix_seen[semantic]) ++matrix_before_its_semantic;
        if (IsMatrix(kVariableTypes[o.type])) matrix_seen[semantic] = true;
    }
    if (!file.pixel_outputs.empty() && file.pixel_outputs.size() <= pixel_outputs.size())
        ++pixel_outputs[file.pixel_outputs.size() - 1];
    for (const InterfaceOutput& o : file.outputs) {
        special_outputs_read += !IsPositionOutput(o) && testing::ListHolds(kVertexSpecials, o.id.c_str());
        positions_of_other_types += IsPositionOutput(o) && o.type != TypeRow("FLOAT4");
    }
    for (const InterfaceConstant& c : file.constants) {
        ++constant_types[static_cast<size_t>(c.type)];
        constant_arrays += c.count > 1;
        constants_of_both_stages += c.vertex && c.pixel;
        constants_declared_otherwise +=
            c.pixel && !c.vertex && std::any_of(file.constants.begin(), file.constants.end(), [&](const auto& v) {
                return v.vertex && v.id == c.id;
            });
        transform_constants += c.semantic >= 0;
    }
    for (const InterfaceTexture& t : file.textures) ++texture_kinds[static_cast<size_t>(t.kind)];
    std::map<std::string, std::set<std::string>> lists_of;  // by id: the kinds that hold it
    for (const NamedId& id : NamedIds(file)) {
        zksl_word_ids += testing::IsZKSLWord(id.id.c_str());
        special_ids += testing::ListHolds(kVertexSpecials, id.id.c_str()) ||
                       testing::ListHolds(kPixelSpecials, id.id.c_str());
        lists_of[id.id].insert(id.kind);
    }
    for (const auto& [id, kinds] : lists_of) ids_of_several_lists += kinds.size() > 1;
    word_ids += file.word_ids;
    plain_ids += file.plain_ids;
    for (const TargetDescription& t : kTargets) {
        bool refuses = !ExpectedRefusals(file, t.bit).empty();
        refused += refuses;
        drawn += !refuses && (file.targets & t.bit);
    }
}

std::string InterfaceReach::Text() const {
    auto list = [](const std::vector<int>& counts) {
        std::vector<std::string> items;
        for (int c : counts) items.push_back(std::to_string(c));
        return Join(items, "/");
    };
    return std::to_string(files) + " files; vertex formats " + list(formats) + "; vertex outputs by type " +
           list(output_types) + ", by semantic " + list(output_semantics) + " (the last without one), " +
           std::to_string(matrix_before_its_semantic) + " after a matrix of their semantic; pixel outputs " +
           list(pixel_outputs) + "; constants by type " + list(constant_types) + ", " +
           std::to_string(constant_arrays) + " arrays, " + std::to_string(constants_of_both_stages) +
           " in both stages alike, " + std::to_string(constants_declared_otherwise) + " otherwise, " + std::to_string(transform_constants) + " transforms; textures by kind " +
           list(texture_kinds) + "; " + std::to_string(word_ids) + " ids of the languages' words (" +
           std::to_string(zksl_word_ids) + " of ZKSL's), " + std::to_string(plain_ids) + " plain, " +
           std::to_string(special_ids) + " named like a special input (" + std::to_string(special_outputs_read) +
           " vertex outputs the pixel stage reads as instance_id or vertex_id), " +
           std::to_string(positions_of_other_types) + " positions of another type than FLOAT4, " +
           std::to_string(ids_of_several_lists) + " in several lists; " + std::to_string(drawn) + " targets drawn, " +
           std::to_string(refused) + " refusing";
}

}  // namespace draw
}  // namespace ShaderTool
