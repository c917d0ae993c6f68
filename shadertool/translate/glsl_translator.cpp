// GLSL21Translator: the expression and statement rewrites that every GLSL
// dialect shares (type names, built-in names, sampling, modulo, all/any,
// saturate, member access to the Shader XML's values, array constructors,
// conditions).
#include "shadertool/translate/glsl_translators.h"

#include <cstring>

namespace ShaderTool {

namespace {

// Only the three statement node kinds lack a type; every other kind is cast to TypedNode, so a new
// untyped node kind must be added to the null cases.
const Type* TypeOf(const ParserNode* node) {
    if (!node) return nullptr;
    switch (node->node_type) {
    case ParserNode::ITERATION_NODE:
    case ParserNode::JUMP_NODE:
    case ParserNode::SELECTION_NODE:
        return nullptr;
    default:
        return &static_cast<const TypedNode*>(node)->type;
    }
}

// A call's arguments are expected as one aggregate in its first child; a call without one yields
// null, and callers treat that as having no arguments.
const AggregateNode* Arguments(const FunctionNode* call) {
    if (call->children.count < 1 || !call->children[0]) return nullptr;
    if (call->children[0]->node_type != ParserNode::AGGREGATE_NODE) return nullptr;
    return static_cast<const AggregateNode*>(call->children[0]);
}

// An index past the end yields null, so callers must handle a missing argument;
// IsConstantExpression counts null as constant.
const ParserNode* Argument(const FunctionNode* call, int index) {
    const AggregateNode* arguments = Arguments(call);
    if (!arguments || index >= arguments->children.count) return nullptr;
    return arguments->children[index];
}

const SymbolNode* AsSymbol(const ParserNode* node) {
    return node && node->node_type == ParserNode::SYMBOL_NODE ? static_cast<const SymbolNode*>(node) : nullptr;
}

// Gives 0 for a node that is null or has no type, and callers treat sizes below 2 as scalars.
int VectorSizeOf(const ParserNode* node) {
    const Type* type = TypeOf(node);
    return type ? type->vector_size : 0;
}

// "float" for a scalar, "vec3" for a 3-vector: the float type of the same
// shape, used to hand int values to mod().
nString FloatTypeName(int vectorSize) {
    // A size of 0 also gives "float", so an operand of unknown type is still converted.
    return vectorSize >= 2 ? nString::Format("vec%i", vectorSize) : nString("float");
}

// Operators whose text binds tighter than "!=", so that "x != 0" needs no
// parentheses around them.
bool BindsTighterThanComparison(const ParserNode* node) {
    // Non-operator nodes such as symbols, literals and calls always bind tighter. For "a + b",
    // OP_ADD is not in the list, so the condition is wrapped and written as "(a + b) != 0".
    if (node->node_type != ParserNode::OPERATOR_NODE) return true;
    Operator op = static_cast<const OperatorNode*>(node)->op;
    return op == OP_PARENTHESES || op == OP_SELECT || op == OP_SUBSCRIPT;
}

// Sampling functions of GLSL 1.20 carry the texture kind in their name and
// the way of choosing the level after it: texture2D, texture3DLod, ...
const char* SamplingNameEnding(Operator op) {
    // Plain sampling and any other operator get no ending, giving names such as texture2D.
    switch (op) {
    case OP_SAMPLE_TEXTURE_GRAD: return "Grad";
    case OP_SAMPLE_TEXTURE_LOD: return "Lod";
    case OP_SAMPLE_TEXTURE_LOD_OFFSET: return "LodOffset";
    default: return "";
    }
}

}  // namespace

// Starts with the GLSL 1.20 tables; derived constructors overwrite these fields after this body
// runs, and GLSL31Translator calls InitializeFunctionMap again to replace the renamed entries.
GLSL21Translator::GLSL21Translator(Log& log)
    : Translator(log),
      declaration_formats(GLSL_DECLARATION_FORMATS),
      variable_formats(GLSL_VARIABLE_FORMATS),
      location_layout(false),
      position_input(nullptr),
      position_output(nullptr),
      integer_varying_qualifier(nullptr),
      constant_global_initializers_required(false) {
    substituted_calls = GLSL21_SUBSTITUTED_CALLS;
    InitializeFunctionMap(false);
}

// Assigning by key overwrites any entry a previous call made, so calling this a second time
// switches every renamed function to the other column.
void GLSL21Translator::InitializeFunctionMap(bool inOutStyle) {
    for (int i = 0; i < GLSL_FUNCTION_RENAME_COUNT; ++i) {
        const GLSLFunctionRename& rename = GLSL_FUNCTION_RENAMES[i];
        function_map[rename.zksl] = inOutStyle ? rename.glsl31 : rename.glsl21;
    }
}

// Clears per-shader state before the next translation; without this, extensions added for one
// shader would still be listed for the next one.
void GLSL21Translator::Reset() {
    Translator::Reset();
    extensions.count = 0;
    position_input = nullptr;
    position_output = nullptr;
}

// A float type with vector_size 2 to 4 is a vector; it is a matrix only when vector_size is below
// 2 and matrix_size is 2 to 4. Any other float shape falls back to "float", and types other than
// float and int go to the base class.
nString GLSL21Translator::GetTypeName(const Type& type) const {
    static const char* const kFloatVectors[] = {"vec2", "vec3", "vec4"};
    static const char* const kMatrices[] = {"mat2", "mat3", "mat4"};
    static const char* const kIntVectors[] = {"ivec2", "ivec3", "ivec4"};
    if (type.basic_type == TYPE_FLOAT) {
        if (type.vector_size >= 2 && type.vector_size <= 4) return nString(kFloatVectors[type.vector_size - 2]);
        if (type.vector_size < 2 && type.matrix_size >= 2 && type.matrix_size <= 4)
            return nString(kMatrices[type.matrix_size - 2]);
        return nString("float");
    }
    if (type.basic_type == TYPE_INT) {
        if (type.vector_size >= 2 && type.vector_size <= 4) return nString(kIntVectors[type.vector_size - 2]);
        return nString("int");
    }
    return Translator::GetTypeName(type);
}

// For a sampling call, the texture suffix comes from the first argument's type, and the level
// ending is appended after it. If the first argument has no type, only the ending is added.
// GLSL31Translator overrides this because its overloaded names need neither suffix nor ending.
nString GLSL21Translator::GetBuiltInFunctionName(const FunctionNode* call) {
    nString name = Translator::GetBuiltInFunctionName(call);
    if (!IsSamplerFunctionOperator(call->op)) return name;
    const Type* texture = TypeOf(Argument(call, 0));
    if (texture) name.Append(GetTextureTypeNameSuffix(*texture));
    name.Append(SamplingNameEnding(call->op));
    return name;
}

// The linear search keeps each extension listed once, so the warning is logged only on its first
// request.
void GLSL21Translator::AddExtension(const char* name, bool warn) {
    for (int i = 0; i < extensions.count; ++i)
        if (strcmp(extensions[i], name) == 0) return;
    if (warn) log.AddWarning("shader requires extension '%s'.", name);
    extensions.InsertLast(name);
}

// GLSL 1.20 needs GL_EXT_gpu_shader4 for the Grad, Lod and LodOffset forms, and it is requested
// without a warning. CheckTexelOffset acts on the LodOffset form only.
void GLSL21Translator::ProcessFunctionCallNode(const FunctionNode* node) {
    switch (node->op) {
    case OP_SAMPLE_TEXTURE_GRAD:
    case OP_SAMPLE_TEXTURE_LOD:
    case OP_SAMPLE_TEXTURE_LOD_OFFSET:
        AddExtension("GL_EXT_gpu_shader4", false);
        CheckTexelOffset(node);
        Translator::ProcessFunctionCallNode(node);
        break;
    case OP_ALL:
    case OP_ANY: ProcessAllOrAnyFunctionCallNode(node); break;
    case OP_SATURATE: ProcessSaturateFunctionCallNode(node); break;
    default: Translator::ProcessFunctionCallNode(node); break;
    }
}

// GLSL's all() and any() take boolean vectors only.
void GLSL21Translator::ProcessAllOrAnyFunctionCallNode(const FunctionNode* node) {
    // For a 3-vector argument v this writes the call name and then "bvec3(v))"; of the two closing
    // parentheses, one closes bvec3( and the other closes the call that WriteCall opened.
    const ParserNode* argument = Argument(node, 0);
    WriteCall(GetBuiltInFunctionName(node).c_str(), node);
    output->AppendFormatted("bvec%i(", VectorSizeOf(argument));
    ProcessParserNode(argument);
    Write("))");
}

void GLSL21Translator::ProcessSaturateFunctionCallNode(const FunctionNode* node) {
    // The bounds are stack literal nodes, so they are written through ProcessLiteralNode like the
    // shader's own literals instead of as raw text, giving the clamp(x, 0, 1) form.
    LiteralNode zero;
    zero.type = Type::Scalar(TYPE_FLOAT);
    zero.text = "0.0f";
    LiteralNode one;
    one.type = Type::Scalar(TYPE_FLOAT);
    one.text = "1.0f";
    WriteSubstitutedCall(CALL_FOR_SATURATE, node);
    ProcessParserNode(Argument(node, 0));
    Write(", ");
    ProcessLiteralNode(&zero);
    Write(", ");
    ProcessLiteralNode(&one);
    Write(")");
}

// The two checks run before the early returns, so modulo and member operators are checked too.
void GLSL21Translator::ProcessOperatorNode(const OperatorNode* node) {
    if (node->op == OP_ASSIGN && !inside_function) CheckGlobalInitializer(node->left, node->right);
    CheckPixelInputWrite(node);
    if (node->op == OP_MODULO || node->op == OP_ASSIGN_MODULO) {
        ProcessModuloOperatorNode(node);
        return;
    }
    if (node->op == OP_SELECT && ProcessMemberOperatorNode(node)) return;
    Translator::ProcessOperatorNode(node);
}

// Modulo operators are never written infix here, because ProcessModuloOperatorNode writes them as
// calls.
bool GLSL21Translator::WritesOperatorBetweenOperands(const OperatorNode* node) const {
    return node->op != OP_MODULO && node->op != OP_ASSIGN_MODULO;
}

// GLSL 1.20 and ES 1.00 reserve "%": int remainders go through mod() on
// floats and back.
void GLSL21Translator::ProcessModuloOperatorNode(const OperatorNode* node) {
    // The plain rewrite writes the left operand twice, so a left side such as a[i++] would be
    // evaluated twice; it goes through a helper instead.
    if (node->op == OP_ASSIGN_MODULO && HasSideEffects(node->left)) {
        WriteCompoundAssignmentThroughHelper(node, "mod");
        return;
    }
    if (node->op == OP_ASSIGN_MODULO) {
        ProcessParserNode(node->left);
        Write(" = ");
    }
    // Trace: for ivec2 v and int literal 3, "v %= 3" becomes "v = ivec2(mod(vec2(v), float(3)))",
    // and for scalars "a % b" becomes "int(mod(float(a), float(b)))".
    int left_size = VectorSizeOf(node->left);
    nString result = left_size >= 2 ? nString::Format("ivec%i", left_size) : nString("int");
    output->AppendFormatted("%s(", result.c_str());
    WriteSubstitutedCall(CALL_FOR_REMAINDER, node);
    output->AppendFormatted("%s(", FloatTypeName(left_size).c_str());
    ProcessParserNode(node->left);
    output->AppendFormatted("), %s(", FloatTypeName(VectorSizeOf(node->right)).c_str());
    ProcessParserNode(node->right);
    Write(")))");
}

// A false result means the caller writes the "." as an ordinary member or swizzle access.
bool GLSL21Translator::ProcessMemberOperatorNode(const OperatorNode* node) {
    const SymbolNode* structure = AsSymbol(node->left);
    const SymbolNode* member = AsSymbol(node->right);
    // Only the built-in structures are rewritten; a user vector that happens
    // to be named like one keeps its swizzle.
    if (!structure || !member || structure->type.basic_type != TYPE_STRUCTURE) return false;
    CheckPixelPositionRead(node);
    // Special inputs of the current stage take precedence over the variable formats.
    if (strcmp(structure->name.c_str(), "input") == 0 && ProcessInputMemberOperatorNode(member->name)) return true;
    const char* format = GetVariableFormat(structure->name, member->name);
    if (!format) return false;
    // Integer vertex inputs are declared as float attributes.
    bool converted = shader_type == VERTEX_SHADER && strcmp(structure->name.c_str(), "input") == 0 &&
                     member->type.basic_type != TYPE_FLOAT;
    if (converted) output->AppendFormatted("%s(", GetTypeName(member->type).c_str());
    output->AppendFormatted(format, member->name.c_str());
    if (converted) Write(")");
    return true;
}

// Each stage has its own special members; in the other stage the same name
// is an ordinary input (a vertex output may be called "vertex_id").
bool GLSL21Translator::ProcessInputMemberOperatorNode(const nString& member) {
    const char* name = member.c_str();
    // A name that is not special in this stage returns false, so it is written through the input
    // format like any other member.
    if (!FindSpecialInput(shader_type, name)) return false;
    if (strcmp(name, "face_direction") == 0) {
        ProcessFaceDirectionMemberOperatorNode();
    } else if (strcmp(name, "instance_id") == 0) {
        ProcessInstanceIDMemberOperatorNode();
    } else if (strcmp(name, "is_front_facing") == 0) {
        Write("gl_FrontFacing");
    } else if (strcmp(name, "vertex_id") == 0) {
        // Logs an error but still returns true, so nothing else is written for the member.
        LogError("'input.vertex_id' is not supported.");
    } else {
        return false;
    }
    return true;
}

void GLSL21Translator::ProcessFaceDirectionMemberOperatorNode() { Write("(gl_FrontFacing ? 1.0f : -1.0f)"); }

// GLSL 1.20 has no instance id.
void GLSL21Translator::ProcessInstanceIDMemberOperatorNode() { LogError("'input.instance_id' is not supported."); }

// constants and texture are named the same way in both stages; input and output depend on the
// stage. Any other structure or shader type gets null, so the "." is left as written.
const char* GLSL21Translator::GetVariableFormat(const nString& structure, const nString& member) const {
    const char* name = structure.c_str();
    if (strcmp(name, "constants") == 0) return variable_formats[NAME_CONSTANT];
    if (strcmp(name, "texture") == 0) return variable_formats[NAME_TEXTURE];
    bool input = strcmp(name, "input") == 0;
    bool output = strcmp(name, "output") == 0;
    if (shader_type == PIXEL_SHADER) {
        if (input) return variable_formats[NAME_PIXEL_INPUT];
        if (output) return variable_formats[NAME_PIXEL_OUTPUT];
    } else if (shader_type == VERTEX_SHADER) {
        if (input) return variable_formats[NAME_VERTEX_INPUT];
        if (output) {
            // Only the vertex output whose id matches position_output is mapped to the position
            // name; all other vertex outputs use the vertex output format.
            bool position = position_output && position_output->id == member;
            return variable_formats[position ? NAME_POSITION_OUTPUT : NAME_VERTEX_OUTPUT];
        }
    }
    return nullptr;
}

// Writes the array constructor form " = T[]", then the elements one per line inside indented
// parentheses. T is the declared variable's type if it has one, else the node's type. Outside
// functions each element is checked as a global initializer.
void GLSL21Translator::ProcessArrayInitializerList(const OperatorNode* node) {
    const Type* declared = TypeOf(node->left);
    output->AppendFormatted(" = %s[]\n", GetTypeName(declared ? *declared : node->type).c_str());
    AppendIndentation();
    Write("(\n");
    ++indentation;
    const ParserNode* list = node->right;
    if (list && list->node_type == ParserNode::AGGREGATE_NODE) {
        const AggregateNode* elements = static_cast<const AggregateNode*>(list);
        for (int i = 0; i < elements->children.count; ++i) {
            if (i > 0) Write(",\n");
            AppendIndentation();
            ProcessParserNode(elements->children[i]);
            if (!inside_function) CheckGlobalInitializer(node->left, elements->children[i]);
        }
    }
    Write("\n");
    --indentation;
    AppendIndentation();
    Write(")");
}

// Only ESSL30Translator sets constant_global_initializers_required. If the variable is not a
// symbol, the error names it as an empty string.
void GLSL21Translator::CheckGlobalInitializer(const ParserNode* variable, const ParserNode* value) {
    if (!constant_global_initializers_required || IsConstantExpression(value)) return;
    const SymbolNode* symbol = AsSymbol(variable);
    LogError(nString::Format("initializer of global variable '%s' must be a constant expression.",
                             symbol ? symbol->name.c_str() : ""));
}

// What the GLSL compilers fold: literals, const variables with constant
// values, and operators, constructors and built-in functions (but sampling)
// applied to those.
bool GLSL21Translator::IsConstantExpression(const ParserNode* node) const {
    // Null counts as constant, so an absent argument or operand never causes an error. A symbol is
    // constant only if it is const and not a shader constant.
    if (!node) return true;
    switch (node->node_type) {
    case ParserNode::LITERAL_NODE: return true;
    case ParserNode::SYMBOL_NODE: {
        const SymbolNode* symbol = static_cast<const SymbolNode*>(node);
        return symbol->type.constant && !symbol->shader_constant;
    }
    case ParserNode::OPERATOR_NODE: {
        const OperatorNode* op = static_cast<const OperatorNode*>(node);
        // Along a chain of one operator level the walk goes in a loop.
        while (op->right && IsLeftChainStep(op->op, op->left)) {
            if (!IsConstantExpression(op->right)) return false;
            op = static_cast<const OperatorNode*>(op->left);
        }
        // The right side of "." names a member or a swizzle.
        if (op->op == OP_SELECT) return IsConstantExpression(op->left);
        return IsConstantExpression(op->left) && IsConstantExpression(op->right);
    }
    case ParserNode::FUNCTION_CALL_NODE: {
        const FunctionNode* call = static_cast<const FunctionNode*>(node);
        // User functions and sampling calls are never counted as constant, whatever their
        // arguments are.
        if (!call->built_in || IsSamplerFunctionOperator(call->op)) return false;
        const AggregateNode* arguments = Arguments(call);
        for (int i = 0; arguments && i < arguments->children.count; ++i)
            if (!IsConstantExpression(arguments->children[i])) return false;
        return true;
    }
    case ParserNode::AGGREGATE_NODE: {
        const AggregateNode* list = static_cast<const AggregateNode*>(node);
        for (int i = 0; i < list->children.count; ++i)
            if (!IsConstantExpression(list->children[i])) return false;
        return true;
    }
    default: return false;
    }
}

void GLSL21Translator::CheckTexelOffset(const FunctionNode* node) {
    // The offset is the fourth argument; if it is missing, Argument returns null, which counts as
    // constant.
    if (node->op != OP_SAMPLE_TEXTURE_LOD_OFFSET || IsConstantExpression(Argument(node, 3))) return;
    LogError(nString::Format("offset of function '%s' must be a constant expression.", node->name.c_str()));
}

void GLSL21Translator::CheckPixelInputWrite(const OperatorNode* node) {
    if (shader_type != PIXEL_SHADER || !ModifiesLeftOperand(node->op)) return;
    const SymbolNode* member = nullptr;
    const ParserNode* target = node->left;
    // Walks down the left side through ".", "[]" and "()", so both "input.uv.x = 0" and
    // "input.arr[2] = 1" find the member. Any other operator on the path ends the check with no
    // error.
    while (target && target->node_type == ParserNode::OPERATOR_NODE) {
        const OperatorNode* step = static_cast<const OperatorNode*>(target);
        if (step->op != OP_SELECT && step->op != OP_SUBSCRIPT && step->op != OP_PARENTHESES) return;
        const SymbolNode* structure = AsSymbol(step->left);
        if (step->op == OP_SELECT && structure && structure->type.basic_type == TYPE_STRUCTURE &&
            strcmp(structure->name.c_str(), "input") == 0)
            member = AsSymbol(step->right);
        target = step->left;
    }
    if (!member) return;
    nString name = nString::Format("input.%s", member->name.c_str());
    // The message is keyed by "input.<member>", so repeated writes to the same member report a
    // single error.
    LogErrorOnce(name, nString::Format("writing to '%s' is not supported.", name.c_str()));
}

namespace {

// Whether the function gives the type of its first parameter.
bool KeepsTheTypeOfItsFirstParameter(const FunctionNode* function) {
    // Compares the first argument's basic type, vector size and matrix size with the result type.
    // With no parameters it returns false, so a type-keeping name with an empty parameter list is
    // reserved.
    const AggregateNode* parameters = Arguments(function);
    if (!parameters || parameters->children.count == 0) return false;
    const Type* first = TypeOf(parameters->children[0]);
    const Type& result = function->type;
    return first && first->basic_type == result.basic_type && first->vector_size == result.vector_size &&
           first->matrix_size == result.matrix_size;
}

}  // namespace

// Returns false only for saturate, which is written as the clamp substitute.
bool GLSL21Translator::WritesCallOf(const FunctionNode* overload) const { return overload->op != OP_SATURATE; }

bool GLSL21Translator::IsReservedFunctionName(const FunctionNode* function, unsigned bits) {
    // Names that are called, or built-in in the dialect, are always reserved.
    if (bits & (NAME_CALLED | NAME_BUILT_IN)) return true;
    return (bits & NAME_TYPE_KEEPING) && !KeepsTheTypeOfItsFirstParameter(function);
}

// ESSL30Translator overrides this with its own list, so these type-keeping and type-changing lists
// do not apply there.
void GLSL21Translator::AddDialectNames() {
    AddNames(GLSL_TYPE_CHANGING_BUILT_IN_FUNCTIONS, GLSL_TYPE_CHANGING_BUILT_IN_FUNCTION_COUNT, NAME_BUILT_IN);
    AddNames(GLSL_TYPE_KEEPING_BUILT_IN_FUNCTIONS, GLSL_TYPE_KEEPING_BUILT_IN_FUNCTION_COUNT, NAME_TYPE_KEEPING);
    AddKeptFunctions();
}

void GLSL21Translator::AddKeptFunctions() {
    for (int i = 0; i < GLSL_KEPT_FUNCTION_COUNT; ++i) {
        const GLSLKeptFunction& kept = GLSL_KEPT_FUNCTIONS[i];
        unsigned bits = kept.globals ? NAME_BUILT_IN | NAME_GLOBAL_BUILT_IN : NAME_BUILT_IN;
        if (kept.targets & target) AddNames(&kept.name, 1, bits);
    }
}

// The names are checked before the base class writes the definition.
void GLSL21Translator::ProcessFunctionDefinitionNode(const FunctionNode* node) {
    CheckFunctionNames(node);
    Translator::ProcessFunctionDefinitionNode(node);
}

const ParserNode* GLSL21Translator::GetBooleanCondition(const ParserNode* condition, ConditionScratch& scratch) {
    const Type* type = TypeOf(condition);
    // Only a non-array int condition is rewritten; bool and every other type pass through
    // unchanged.
    if (!type || type->basic_type != TYPE_INT || type->array_size != 0) return condition;
    if (type->vector_size != 1) {
        LogError(nString::Format("condition of type '%s' is not supported.", ShaderTool::GetTypeName(*type, false).c_str()));
        return condition;
    }
    const ParserNode* operand = condition;
    // Trace: "if (n)" becomes "n != 0", and "if (a & 1)" becomes "(a & 1) != 0".
    if (!BindsTighterThanComparison(condition)) {
        scratch.parentheses.op = OP_PARENTHESES;
        scratch.parentheses.left = const_cast<ParserNode*>(condition);
        scratch.parentheses.type = *type;
        operand = &scratch.parentheses;
    }
    scratch.zero.text = "0";
    scratch.zero.type = Type::Scalar(TYPE_INT);
    scratch.comparison.op = OP_NOT_EQUAL;
    scratch.comparison.left = const_cast<ParserNode*>(operand);
    scratch.comparison.right = &scratch.zero;
    scratch.comparison.type = Type::Scalar(TYPE_BOOL);
    // The returned nodes live in the caller's scratch, so the pointer is valid only while that
    // scratch object exists.
    return &scratch.comparison;
}

void GLSL21Translator::ProcessSelectionNode(const SelectionNode* node) {
    ConditionScratch scratch;
    // The node is copied so the shared tree keeps its original condition, and scratch outlives the
    // base call that reads it.
    SelectionNode selection = *node;
    selection.condition = const_cast<ParserNode*>(GetBooleanCondition(node->condition, scratch));
    Translator::ProcessSelectionNode(&selection);
}

void GLSL21Translator::ProcessForLoop(const IterationNode* node) {
    ConditionScratch scratch;
    IterationNode loop = *node;
    loop.condition = const_cast<ParserNode*>(GetBooleanCondition(node->condition, scratch));
    Translator::ProcessForLoop(&loop);
}

void GLSL21Translator::ProcessWhileLoop(const IterationNode* node) {
    ConditionScratch scratch;
    IterationNode loop = *node;
    loop.condition = const_cast<ParserNode*>(GetBooleanCondition(node->condition, scratch));
    Translator::ProcessWhileLoop(&loop);
}

}  // namespace ShaderTool
