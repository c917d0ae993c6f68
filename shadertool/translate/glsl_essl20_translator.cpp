// ESSL20Translator: OpenGL ES 1.00 is GLSL 1.20 without float suffixes,
// level-of-detail sampling, transpose, instance ids, global array
// initialisers and non-constant global initialisers, and with precision
// required in the pixel stage.
#include "shadertool/translate/glsl_translators.h"

namespace ShaderTool {

ESSL20Translator::ESSL20Translator(Log& log) : GLSL21Translator(log) { constant_global_initializers_required = true; }

// The pixel stage has no default float precision, and its default int
// precision is mediump, which the vertex stage's ints are not: an int
// constant of both stages would not link, and a float made of ints alone
// would be worked out at mediump. Its samplers default to lowp, so a texel
// would be read at less than float precision. Where the device has high
// precision in the pixel stage all are highp; elsewhere floats and ints
// stay mediump and the samplers at their default.
void ESSL20Translator::PostProcess() {
    if (shader_type != PIXEL_SHADER) return;
    header.Insert(0,
                  "#if defined(GL_FRAGMENT_PRECISION_HIGH)\n\nprecision highp float;\nprecision highp int;\n"
                  "precision highp sampler2D;\nprecision highp samplerCube;\n\n#else\n\n"
                  "precision mediump float;\n\n#endif\n\n");
}

// Without high precision in the pixel stage the pixel stage's floats and
// ints are mediump, and the stages link only where a constant they both
// declare has the same precision in both. The macro is defined in both
// stages, so the vertex stage follows the pixel stage's choice, for such a
// constant alone: the rest of the vertex stage keeps its highp.
void ESSL20Translator::DeclareConstantOfBothStages(const ShaderConstantVariable& constant) {
    header.Append("#if defined(GL_FRAGMENT_PRECISION_HIGH)\n");
    DeclareConstant(constant, "highp ");
    header.Append("#else\n");
    DeclareConstant(constant, "mediump ");
    header.Append("#endif\n");
}

bool ESSL20Translator::IsUnsupportedFunction(Operator op) {
    switch (op) {
    case OP_SAMPLE_TEXTURE_GRAD:
    case OP_SAMPLE_TEXTURE_LOD:
    case OP_SAMPLE_TEXTURE_LOD_OFFSET:
    case OP_TRANSPOSE: return true;
    default: return false;
    }
}

bool ESSL20Translator::WritesCallOf(const FunctionNode* overload) const {
    if (IsUnsupportedFunction(overload->op) || !GLSL21Translator::WritesCallOf(overload)) return false;
    const ParserNode* parameters = overload->children.count > 0 ? overload->children[0] : nullptr;
    if (!parameters || parameters->node_type != ParserNode::AGGREGATE_NODE) return true;
    const nArray<ParserNode*>& list = static_cast<const AggregateNode*>(parameters)->children;
    return list.count == 0 || !IsTypedNode(list[0]) ||
           static_cast<const TypedNode*>(list[0])->type.texture_kind != TEXTURE_3D;
}

void ESSL20Translator::ProcessFunctionCallNode(const FunctionNode* node) {
    if (IsUnsupportedFunction(node->op)) {
        LogError(nString::Format("function '%s' is not supported.", node->name.c_str()));
        return;
    }
    switch (node->op) {
    case OP_ALL:
    case OP_ANY: ProcessAllOrAnyFunctionCallNode(node); break;
    case OP_SATURATE: ProcessSaturateFunctionCallNode(node); break;
    default: Translator::ProcessFunctionCallNode(node); break;
    }
}

void ESSL20Translator::ProcessLiteralNode(const LiteralNode* node) {
    if (node->type.basic_type != TYPE_FLOAT || node->text.IsEmpty()) {
        Translator::ProcessLiteralNode(node);
        return;
    }
    nString text = node->text.Substring(0, node->text.Length() - 1);
    Write(text.c_str());
}

// ES 1.00 has no array constructors: inside a function the initialiser
// becomes one assignment per element; a global array cannot have one.
void ESSL20Translator::ProcessArrayInitializerList(const OperatorNode* node) {
    if (!inside_function) {
        LogError("array declarations in global scope are not supported.");
        return;
    }
    const ParserNode* left = node->left;
    const SymbolNode* array = left && left->node_type == ParserNode::SYMBOL_NODE ? static_cast<const SymbolNode*>(left)
                                                                                 : nullptr;
    const char* name = array ? array->name.c_str() : "";
    // The elements are set after the declaration, where the array is
    // visible: a call of its name in them would meet it.
    if (array) EnterTextScope(array);
    const ParserNode* list = node->right;
    if (!list || list->node_type != ParserNode::AGGREGATE_NODE) return;
    const AggregateNode* elements = static_cast<const AggregateNode*>(list);
    for (int i = 0; i < elements->children.count; ++i) {
        Write(";\n");
        AppendIndentation();
        output->AppendFormatted("%s[%i] = ", name, i);
        ProcessParserNode(elements->children[i]);
    }
}

namespace {

// A declaration list of the list's type holding `count` of its names from
// `first` on. Only the first name of a list is the array.
void CopyDeclarators(const AggregateNode* list, int first, int count, AggregateNode* part) {
    part->op = OP_DECLARATION_LIST;
    part->type = list->type;
    if (first > 0) part->type.array_size = 0;
    for (int i = first; i < first + count; ++i) part->children.InsertLast(list->children[i]);
}

}  // namespace

// The element assignments end the array's declaration: the names after it
// ("float a[2] = {3.0, 4.0}, b = 5.0;") are declared after them, in a
// declaration of their own.
void ESSL20Translator::ProcessVariableArraySequence(const AggregateNode* list) {
    if (!inside_function || !IsInitializedArrayDeclaration(list) || list->children.count < 2) {
        Translator::ProcessVariableArraySequence(list);
        return;
    }
    AggregateNode array;
    CopyDeclarators(list, 0, 1, &array);
    Translator::ProcessVariableArraySequence(&array);
    Write(";\n");
    AppendIndentation();
    AggregateNode names;
    CopyDeclarators(list, 1, list->children.count - 1, &names);
    ProcessVariableSequence(&names);
}

// The assignments that set an array's elements stay with its declaration:
// a branch or a loop body that is such a declaration is put in braces, and
// a for header that declares such an array holds no statements.
bool ESSL20Translator::SplitsStatement(const ParserNode* statement) const {
    if (!inside_function || !statement) return false;
    if (IsInitializedArrayDeclaration(statement)) return true;
    return statement->node_type == ParserNode::ITERATION_NODE &&
           IsInitializedArrayDeclaration(static_cast<const IterationNode*>(statement)->initializer);
}

void ESSL20Translator::ProcessSplitStatement(const ParserNode* statement) {
    if (statement->node_type == ParserNode::ITERATION_NODE) {
        WriteLoopAfterItsArray(static_cast<const IterationNode*>(statement));
        return;
    }
    ProcessParserNode(statement);
    Write(";");
}

// The array goes before the loop, in braces that end its scope with the
// loop. The names declared after it stay in the header, so that a counter
// among them is still the loop index that ES 2.0's limits ask for.
void ESSL20Translator::WriteLoopAfterItsArray(const IterationNode* loop) {
    const AggregateNode* list = static_cast<const AggregateNode*>(loop->initializer);
    int scope = OpenTextScope();
    Write("{\n");
    ++indentation;
    AppendIndentation();
    AggregateNode array;
    CopyDeclarators(list, 0, 1, &array);
    ProcessVariableSequence(&array);
    Write(";\n");
    AppendIndentation();
    AggregateNode names;
    CopyDeclarators(list, 1, list->children.count - 1, &names);
    IterationNode rest = *loop;
    rest.initializer = names.children.count > 0 ? &names : nullptr;
    ProcessIterationNode(&rest);
    --indentation;
    Write("\n");
    AppendIndentation();
    Write("}");
    CloseTextScope(scope);
}

void ESSL20Translator::ProcessFaceDirectionMemberOperatorNode() { Write("(gl_FrontFacing ? 1.0 : -1.0)"); }

void ESSL20Translator::AddDialectNames() {
    AddNames(ESSL20_BUILT_IN_FUNCTIONS, ESSL20_BUILT_IN_FUNCTION_COUNT, NAME_BUILT_IN);
    AddKeptFunctions();
}

}  // namespace ShaderTool
