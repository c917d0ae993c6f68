#include "shadertool/translate/interface_checks.h"

#include <cstring>

#include "shadertool/frontend/log.h"
#include "shadertool/frontend/name_index.h"
#include "shadertool/frontend/shader_info.h"
#include "shadertool/frontend/tokenizer.h"
#include "shadertool/shader_xml/shader_xml_words.h"
#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/reserved_names.h"

namespace ShaderTool {

namespace {

// An id of the interface, as the messages name its kind.
struct InterfaceId {
    const char* kind;
    const char* id;
    // A vertex input, vertex output or pixel output, which some targets
    // write as it stands (IsInterfaceIdRefused); the others are written
    // after a prefix (IsPrefixedIdRefused).
    bool bare;
    // The stage whose "input" holds the id beside that stage's special
    // inputs, or UNKNOWN_SHADER.
    ShaderType read_in;
    // A vertex or pixel constant, which the code of a file of revision 2
    // names as it stands, as a variable of its own.
    bool constant;
    // Refused whatever the target: not asked again for each.
    bool refused;
    // What makes an id a name is the same for every target: asked once.
    bool writable;
    size_t length;
};

template <class Variable>
void AddIds(nArray<InterfaceId>& ids, const nArray<Variable>& list, const char* kind, bool bare, ShaderType read_in,
            bool constant = false) {
    for (int i = 0; i < list.count; ++i) {
        const char* id = list[i].id.c_str();
        ids.InsertLast(InterfaceId{kind, id, bare, read_in, constant, false, IsWritableId(id), strlen(id)});
    }
}

// In the order the reader reads the lists.
nArray<InterfaceId> CollectIds(const ShaderInfo& info) {
    nArray<InterfaceId> ids;
    AddIds(ids, info.vertex_input, "vertex input", true, VERTEX_SHADER);
    AddIds(ids, info.vertex_constants, "shader constant", false, UNKNOWN_SHADER, true);
    AddIds(ids, info.vertex_output, "vertex output", true, PIXEL_SHADER);
    AddIds(ids, info.pixel_constants, "shader constant", false, UNKNOWN_SHADER, true);
    AddIds(ids, info.pixel_textures, "pixel texture", false, UNKNOWN_SHADER);
    AddIds(ids, info.pixel_output, "pixel output", true, UNKNOWN_SHADER);
    return ids;
}

bool IsBuiltInVariableName(const char* name) {
    for (const char* built_in : kBuiltInVariableNames)
        if (strcmp(name, built_in) == 0) return true;
    return false;
}

// The code reads every id after a "." (or, in files of revision 2, a
// constant as a name of its own), where a word of ZKSL cannot stand; a
// constant named as it stands would hide the stage's `input`, `output` or
// `texture`; and a special input takes the place of an input of its name
// in its stage, so that the code could never reach the file's.
bool IsRefusedForEveryTarget(const InterfaceId& id, unsigned int version, Log& log) {
    if (Tokenizer::ZKSLKeywords().Find(id.id)) {
        log.AddError("%s '%s' is a word of ZKSL, which the code cannot name.", id.kind, id.id);
        return true;
    }
    if (id.constant && version <= kLastVersionWithConstantVariables && IsBuiltInVariableName(id.id)) {
        log.AddError("%s '%s' has a name that ZKSL keeps (input, output, texture), which a revision 2 file, whose "
                     "code names its constants as they stand, cannot give a constant.",
                     id.kind, id.id);
        return true;
    }
    const SpecialInput* special = id.read_in == UNKNOWN_SHADER ? nullptr : FindSpecialInput(id.read_in, id.id);
    if (special) {
        log.AddError("%s '%s' has the name of the %s stage's special input 'input.%s'.", id.kind, id.id,
                     GetStageName(special->stage), special->name);
        return true;
    }
    return false;
}

bool CheckIdsForTarget(const nArray<InterfaceId>& ids, int target, Log& log) {
    bool passed = true;
    for (int i = 0; i < ids.count; ++i) {
        const InterfaceId& id = ids[i];
        if (id.refused) continue;
        if (id.writable && !IsWritableIdRefused(target, id.id, id.length, id.bare)) continue;
        log.AddError("%s '%s' is not supported on target '%s'.", id.kind, id.id, GetTargetName(target));
        passed = false;
    }
    return passed;
}

// The clip position has four components on every target: the GL family
// writes the output to gl_Position, the HLSL family and PSSL declare it
// with their position semantic, where Direct3D reads four.
bool IsPosition(const Type& type) {
    return type.basic_type == TYPE_FLOAT && type.vector_size == 4 && type.matrix_size == 0 && type.array_size == 0;
}

bool DeclaredAlike(const Type& a, const Type& b) {
    return a.basic_type == b.basic_type && a.vector_size == b.vector_size && a.matrix_size == b.matrix_size &&
           a.array_size == b.array_size;
}

// A constant's declaration as the file writes it: "FLOAT4", or "FLOAT4
// with count 3".
nString DeclarationOf(const Type& type) {
    const char* word = "?";
    for (int i = 0; i < kVariableTypeCount; ++i) {
        const VariableTypeWord& row = kVariableTypes[i];
        if (row.basic_type == type.basic_type && row.vector_size == type.vector_size &&
            row.matrix_size == type.matrix_size)
            word = row.name;
    }
    if (type.array_size == 0) return nString(word);
    return nString::Format("%s with count %i", word, type.array_size);
}

bool CheckPositionType(const ShaderInfo& info, Log& log) {
    bool passed = true;
    for (int i = 0; i < info.vertex_output.count; ++i) {
        const ShaderVertexOutputVariable& output = info.vertex_output[i];
        if (output.semantic != OUTPUT_POSITION || IsPosition(output.type)) continue;
        log.AddError("vertex output '%s' of semantic 'POSITION' is %s: the position is a FLOAT4 on every target.",
                     output.id.c_str(), DeclarationOf(output.type).c_str());
        passed = false;
    }
    return passed;
}

bool TakesVertexOutputType(const TargetDescription& target, const Type& type) {
    if (type.basic_type == TYPE_INT) return target.int_outputs;
    if (type.basic_type == TYPE_BOOL) return target.bool_outputs;
    return true;
}

// What the target's varyings or registers hand on from stage to stage. The
// POSITION output has a rule of its own, for every target.
bool CheckVertexOutputTypes(const ShaderInfo& info, const TargetDescription& target, Log& log) {
    bool passed = true;
    for (int i = 0; i < info.vertex_output.count; ++i) {
        const ShaderVertexOutputVariable& output = info.vertex_output[i];
        if (output.semantic == OUTPUT_POSITION || TakesVertexOutputType(target, output.type)) continue;
        log.AddError("vertex output '%s' of type '%s' is not supported on target '%s'.", output.id.c_str(),
                     GetTypeName(output.type, false).c_str(), target.name);
        passed = false;
    }
    return passed;
}

// Beyond its render targets the texts of no pair would link. A target that
// binds one refuses several in every mode, translated or not (the driver's
// capabilities).
bool CheckPixelOutputCount(const ShaderInfo& info, const TargetDescription& target, Log& log) {
    int count = info.pixel_output.count;
    if (!target.multiple_pixel_outputs || count <= target.pixel_outputs) return true;
    log.AddError("target '%s' supports at most %i pixel outputs, the file has %i.", target.name, target.pixel_outputs,
                 count);
    return false;
}

// Each pixel constant that a vertex constant of its id declares otherwise,
// with the index of that vertex constant.
struct ConstantPair {
    int vertex;
    int pixel;
};

nArray<ConstantPair> ConstantsDeclaredOtherwise(const ShaderInfo& info) {
    const nArray<ShaderConstantVariable>& vertex = info.vertex_constants;
    const nArray<ShaderConstantVariable>& pixel = info.pixel_constants;
    nArray<ConstantPair> pairs;
    if (vertex.count == 0 || pixel.count == 0) return pairs;
    NameIndex index;
    for (int i = 0; i < vertex.count; ++i)
        index.Insert(NameIndex::Hash(vertex[i].id.c_str(), vertex[i].id.Length()), i);
    for (int p = 0; p < pixel.count; ++p) {
        const nString& id = pixel[p].id;
        int v = index.Find(NameIndex::Hash(id.c_str(), id.Length()), [&](int i) { return vertex[i].id == id; });
        if (v >= 0 && !DeclaredAlike(vertex[v].type, pixel[p].type)) pairs.InsertLast(ConstantPair{v, p});
    }
    return pairs;
}

// Where the stages make one program, a constant of one name is one
// constant, and declarations of two types or sizes cannot be linked.
bool CheckSharedConstants(const ShaderInfo& info, const nArray<ConstantPair>& pairs, int target, Log& log) {
    if (!kTargetFamilies[kFamilyOfTarget[GetShaderTargetIndex(target)]].shared_constants) return true;
    for (int i = 0; i < pairs.count; ++i) {
        const ShaderConstantVariable& vertex = info.vertex_constants[pairs[i].vertex];
        const ShaderConstantVariable& pixel = info.pixel_constants[pairs[i].pixel];
        log.AddError(
            "shader constant '%s' is %s among the vertex constants and %s among the pixel constants: target '%s' "
            "declares one constant of a name for both stages.",
            vertex.id.c_str(), DeclarationOf(vertex.type).c_str(), DeclarationOf(pixel.type).c_str(),
            GetTargetName(target));
    }
    return pairs.count == 0;
}

}  // namespace

bool CheckInterface(const ShaderInfo& info, int targets, Log& log) {
    bool passed = true;
    nArray<InterfaceId> ids = CollectIds(info);
    for (int i = 0; i < ids.count; ++i) {
        ids[i].refused = IsRefusedForEveryTarget(ids[i], info.version, log);
        if (ids[i].refused) passed = false;
    }
    if (!CheckPositionType(info, log)) passed = false;
    nArray<ConstantPair> pairs = ConstantsDeclaredOtherwise(info);
    for (const TargetDescription& target : kTargets) {
        if (!(targets & target.bit)) continue;
        if (!CheckPixelOutputCount(info, target, log)) passed = false;
        if (!CheckIdsForTarget(ids, target.bit, log)) passed = false;
        if (!CheckVertexOutputTypes(info, target, log)) passed = false;
        if (!CheckSharedConstants(info, pairs, target.bit, log)) passed = false;
    }
    return passed;
}

}  // namespace ShaderTool
