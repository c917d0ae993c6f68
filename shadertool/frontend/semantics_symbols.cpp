// Scopes, built-in structures and variables, and the function table.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shadertool/frontend/semantics.h"

namespace ShaderTool {

// The outermost frame holds built-ins and globals; Reset clears the table and pushes it again, so
// both start from the same single frame.
Semantics::Semantics(Log& message_log, NodeList& node_list, const Tokenizer* source_tokenizer)
    : log(message_log),
      nodes(node_list),
      tokenizer(source_tokenizer) {
    symbol_table.PushFrame();
}

void Semantics::ReportError(const char* file, const SourceLocation& location, const char* format, va_list args) {
    char message[1024];
    // vsnprintf cuts the message to 1023 characters. The text is then passed through "%s", so a
    // '%' in a symbol name is not read as a format directive.
    vsnprintf(message, sizeof message, format, args);
    log.AddLocatedError(file, location.line, location.column, "%s", message);
    // Any error clears valid, whether or not later checks still run.
    valid = false;
}

void Semantics::Error(const SourceLocation& location, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // With no tokenizer the error carries an empty file name.
    ReportError(tokenizer ? tokenizer->GetFileName() : "", location, format, args);
    va_end(args);
}

// Checks that run after the parse would otherwise name the file the
// tokenizer ended in, not the one an included node came from.
void Semantics::ErrorAt(const ParserNode* node, const char* format, ...) {
    const char* file = node->file ? node->file : (tokenizer ? tokenizer->GetFileName() : "");
    va_list args;
    va_start(args, format);
    ReportError(file, node->location, format, args);
    va_end(args);
}

void Semantics::Reset() {
    // The built-in functions are cleared with the rest, and only Initialize adds them back.
    // Likewise placeholder stays null until Initialize creates it, so a Reset is followed by
    // Initialize before reuse.
    function_table.Clear();
    symbol_table.Clear();
    structure_table.Reset();
    unset_outputs.Clear();
    user_calls.count = 0;
    active_function = nullptr;
    return_count = 0;
    placeholder = nullptr;
    symbol_table.PushFrame();
    valid = true;
}

void Semantics::Initialize(ShaderType type) {
    // Built-ins enter the table before any user function, which is the table order
    // FindMatchingFunction relies on.
    BuiltInFunctionManager::Shared().AddFunctionsToFunctionTable(function_table);
    Type constant_int = Type::Scalar(TYPE_INT);
    constant_int.qualifier = QUALIFIER_CONST;
    // A const int symbol is created here but not entered into the symbol table, so source code
    // cannot look it up by name.
    placeholder = nodes.CreateSymbolNode(constant_int, "_dummy");
    shader_type = type;
}

// --- Built-in structures and variables --------------------------------------

void Semantics::InitializeStructuresAndVariables(const ShaderInfo& info) {
    // Any other shader type gets no input, output, texture or constant structures.
    if (shader_type == PIXEL_SHADER)
        InitializePixelShaderStructures(info);
    else if (shader_type == VERTEX_SHADER)
        InitializeVertexShaderStructures(info);
}

void Semantics::InitializeVertexShaderStructures(const ShaderInfo& info) {
    // The vertex stage's special inputs join the same input structure after the declared inputs.
    // Only the outputs, added next, are tracked as unset.
    InitializeInputOutputStructure(StructureTable::kInput, info.vertex_input, false);
    AddSpecialInputs(VERTEX_SHADER);
    InitializeInputOutputStructure(StructureTable::kOutput, info.vertex_output, false);
    InitializeConstants(info.vertex_constants, info.version);
}

void Semantics::InitializePixelShaderStructures(const ShaderInfo& info) {
    // The pixel input structure is built from the vertex outputs, so the pixel stage reads the
    // members the vertex stage writes.
    InitializeInputOutputStructure(StructureTable::kInput, info.vertex_output, true);
    for (int i = 0; i < info.pixel_output.count; ++i) {
        // Every pixel output is a float4 whatever else the info holds. Each is tracked so
        // CheckOutputsNotSet can report one never written.
        structure_table.SetMember(StructureTable::kOutput, info.pixel_output[i].id.c_str(), Type::Vector(TYPE_FLOAT, 4));
        unset_outputs.Add(info.pixel_output[i].id.c_str());
    }
    for (int i = 0; i < info.pixel_textures.count; ++i)
        structure_table.SetMember(StructureTable::kTexture, info.pixel_textures[i].id.c_str(),
                                  info.pixel_textures[i].type);
    // Textures are reached as members of a const "texture" structure rather than as symbols of
    // their own.
    AddSymbol(CreateStructureSymbol("texture", StructureTable::kTexture));
    InitializeConstants(info.pixel_constants, info.version);
}

// Copies each variable's type under its id. The vertex source's outputs are
// tracked until written; a pixel source's input adds the pixel's special
// inputs.
template <class Variable>
void Semantics::InitializeInputOutputStructure(const char* structure, const nArray<Variable>& variables,
                                               bool pixel_input) {
    // For example, the vertex stage's output gives true here. The pixel stage's input gives false,
    // because it is the vertex output again and is read, not written.
    bool track_outputs = !pixel_input && strcmp(structure, StructureTable::kOutput) == 0;
    for (int i = 0; i < variables.count; ++i) {
        structure_table.SetMember(structure, variables[i].id.c_str(), variables[i].type);
        if (track_outputs) unset_outputs.Add(variables[i].id.c_str());
    }
    if (pixel_input) AddSpecialInputs(PIXEL_SHADER);
}

void Semantics::AddSpecialInputs(ShaderType stage) {
    // Only the entries whose stage matches are added. Each becomes a const scalar, so assigning to
    // it is rejected as to any const.
    for (const SpecialInput& special : kSpecialInputs) {
        if (special.stage != stage) continue;
        Type type = Type::Scalar(special.type);
        type.qualifier = QUALIFIER_CONST;
        structure_table.SetMember(StructureTable::kInput, special.name, type);
    }
}

// Files newer than version 2.2 reach their constants as members of
// "constants"; older ones as global variables of their own names.
void Semantics::InitializeConstants(const nArray<ShaderConstantVariable>& constants, unsigned int version) {
    // For example, a version equal to the limit still gets one global per constant.
    if (version > kLastVersionWithConstantVariables)
        InitializeConstantsStructure(constants);
    else
        InitializeConstantVariables(constants);
}

void Semantics::InitializeConstantsStructure(const nArray<ShaderConstantVariable>& constants) {
    for (int i = 0; i < constants.count; ++i)
        structure_table.SetMember(StructureTable::kConstants, constants[i].id.c_str(), constants[i].type);
    AddSymbol(CreateStructureSymbol("constants", StructureTable::kConstants));
}

void Semantics::InitializeConstantVariables(const nArray<ShaderConstantVariable>& constants) {
    for (int i = 0; i < constants.count; ++i) {
        SymbolNode* symbol = nodes.CreateSymbolNode(constants[i].type, constants[i].id.c_str());
        // The flag tells these globals apart from variables the source declares itself.
        symbol->shader_constant = true;
        AddSymbol(symbol);
    }
}

SymbolNode* Semantics::CreateStructureSymbol(const char* name, const char* structure) {
    Type type = Type::Structure(structure);
    type.qualifier = QUALIFIER_CONST;
    return nodes.CreateSymbolNode(type, name);
}

Type Semantics::GetStructureMemberType(const char* structure, const char* member) const {
    return structure_table.GetMemberType(structure, member);
}

// --- Symbols -----------------------------------------------------------------

void Semantics::AddSymbol(SymbolNode* symbol) {
    // Nameless symbols are skipped, such as the one GetSymbolNode makes for an undeclared name, so
    // they never collide.
    if (!symbol || symbol->name.IsEmpty()) return;
    // On a clash the new symbol is not added, and later lookups keep finding the first
    // declaration.
    if (symbol_table.Find(symbol->name.c_str())) {
        Error(symbol->location, "symbol '%s' already has a declaration.", symbol->name.c_str());
        return;
    }
    symbol_table.Add(symbol);
}

void Semantics::PushSymbolTableFrame() { symbol_table.PushFrame(); }

void Semantics::PopSymbolTableFrame() { symbol_table.PopFrame(); }

SymbolNode* Semantics::GetSymbolNode(const char* name, const SourceLocation& location) {
    SymbolNode* symbol = symbol_table.Find(name);
    if (symbol) return symbol;
    Error(location, "undeclared identifier '%s'.", name ? name : "");
    // A fresh nameless node of default Type is returned so callers always get a node and can keep
    // checking after the error.
    SymbolNode* unknown = nodes.CreateSymbolNode(Type(), "");
    unknown->location = location;
    return unknown;
}

// --- Functions -----------------------------------------------------------------

void Semantics::CheckForMainFunctionSignature(FunctionNode* function, const nString& mangled_name) {
    if (strcmp(function->name.c_str(), "main") != 0) return;
    // A main that is only a prototype, returns anything but void, or mangles to something other
    // than "main," is rejected.
    if (!function->defined || function->type.basic_type != TYPE_VOID || strcmp(mangled_name.c_str(), "main,") != 0)
        Error(function->location, "main() must be defined only and can not have overloads.");
}

FunctionNode* Semantics::AddFunction(FunctionNode* function, bool definition) {
    if (definition) function->defined = true;
    function->mangled_name = GetMangledFunctionName(function->name, function);
    CheckForMainFunctionSignature(function, function->mangled_name);
    FunctionNode* declared = function_table.Find(function->mangled_name.c_str());
    // There are four cases. A new signature is added. A repeated prototype is an error. A second
    // definition is an error. A definition after its prototype is merged into the prototype's
    // node. In the error cases the returned node is not the one in the table.
    if (!declared) {
        function_table.Add(function->mangled_name.c_str(), function);
        return function;
    }
    if (!definition) {
        Error(function->location, "function '%s' already has a declaration.", function->name.c_str());
        return function;
    }
    if (declared->defined) {
        Error(function->location, "function '%s' already has a definition.", function->name.c_str());
        return function;
    }
    MoveFunctionDefinition(declared, function);
    return declared;
}

// The prototype's node stays in the tree and in the table (calls refer to
// it); it takes the definition's parameters, and later its body.
void Semantics::MoveFunctionDefinition(FunctionNode* declared, FunctionNode* defined) {
    // children[0] is taken as the prototype's parameter list and destroyed before the definition's
    // children replace it.
    if (declared->children.count > 0) nodes.RemoveAndDestroy(declared->children[0]);
    declared->children = defined->children;
    declared->reference_count = defined->reference_count;
    declared->defined = defined->defined;
    // The definition's node is destroyed, so the caller must use the node AddFunction returns.
    nodes.RemoveAndDestroy(defined);
}

// A parameter accepts an argument of the same shape that is not an array,
// of the same BasicType or an int where the parameter is float.
static bool ParameterAccepts(const Type& parameter, const Type& argument) {
    // For example, a float3 parameter takes an int3 argument, but an int2 argument fails on shape
    // and an array of anything fails outright.
    if (parameter.vector_size != argument.vector_size || parameter.matrix_size != argument.matrix_size ||
        parameter.texture_kind != argument.texture_kind || argument.array_size != 0 ||
        strcmp(parameter.structure_name.c_str(), argument.structure_name.c_str()) != 0)
        return false;
    return parameter.basic_type == argument.basic_type ||
           (parameter.basic_type == TYPE_FLOAT && argument.basic_type == TYPE_INT);
}

static const AggregateNode* GetList(const FunctionNode* function) {
    // The first child is taken as the parameter list for a declaration and as the argument list
    // for a call.
    if (function->children.count == 0) return nullptr;
    return static_cast<const AggregateNode*>(function->children[0]);
}

static bool OverloadAccepts(const FunctionNode* overload, const AggregateNode* arguments) {
    const AggregateNode* parameters = GetList(overload);
    int parameter_count = parameters ? parameters->children.count : 0;
    int argument_count = arguments ? arguments->children.count : 0;
    if (parameter_count != argument_count) return false;
    for (int i = 0; i < argument_count; ++i) {
        const ParserNode* argument = arguments->children[i];
        // An argument without a type rejects the overload rather than matching it.
        if (!IsTypedNode(argument)) return false;
        const Type& parameter_type = static_cast<const TypedNode*>(parameters->children[i])->type;
        if (!ParameterAccepts(parameter_type, static_cast<const TypedNode*>(argument)->type)) return false;
    }
    return true;
}

// First fit in table order: built-ins before user functions, and no ranking
// of exact matches over int-to-float ones.
FunctionNode* Semantics::FindMatchingFunction(const FunctionNode* call, bool& name_found) const {
    nArray<FunctionNode*> candidates = function_table.FindByName(call->name);
    // name_found lets the caller tell an unknown name from a known name whose overloads all fail.
    // For example, a call whose arguments fit both a built-in and a user function resolves to the
    // built-in.
    name_found = candidates.count > 0;
    const AggregateNode* arguments = GetList(call);
    for (int i = 0; i < candidates.count; ++i)
        if (OverloadAccepts(candidates[i], arguments)) return candidates[i];
    return nullptr;
}

void Semantics::SetFunctionActive(FunctionNode* function) {
    active_function = function;
    // Parameters get a frame of their own. ResetActiveFunction does not pop it.
    symbol_table.PushFrame();
    const AggregateNode* parameters = GetList(function);
    for (int i = 0; parameters && i < parameters->children.count; ++i) {
        ParserNode* parameter = parameters->children[i];
        // Parameters go through AddSymbol, so two with one name report a duplicate declaration.
        if (parameter->node_type == ParserNode::SYMBOL_NODE) AddSymbol(static_cast<SymbolNode*>(parameter));
    }
    if (strcmp(function->name.c_str(), "main") == 0) {
        // These go straight into the table without AddSymbol's duplicate check, and only main sees
        // them.
        symbol_table.Add(CreateStructureSymbol("input", StructureTable::kInput));
        symbol_table.Add(CreateStructureSymbol("output", StructureTable::kOutput));
    }
    // ValidateReturn counts every return it sees, so this count starts afresh for each function.
    return_count = 0;
}

void Semantics::ResetActiveFunction() {
    // Only the presence of a return is checked, not that every path ends in one. A return that
    // failed its own check still counts.
    if (active_function && return_count == 0 && active_function->type.basic_type != TYPE_VOID)
        Error(active_function->location, "function '%s' must return a value.", active_function->name.c_str());
    active_function = nullptr;
    return_count = 0;
}

}  // namespace ShaderTool
