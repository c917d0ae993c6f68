/*
 * Writes a parser tree as shader source for one target dialect. Translate resets the per-tree
 * state and learns the target's reserved, called and type names. It then records the file's
 * function names and global variables, and walks the root, dispatching each node by its type. Text
 * goes to whichever TextBuffer output points at: the body normally, or the globals section while a
 * top-level declaration is written. A stack of in-scope names lets a call report a variable that
 * hides the function it names. Errors go to the log and clear succeeded. Only a successful walk is
 * assembled: header, helpers, globals and prototypes are placed ahead of the body. Dialects change
 * behaviour through hooks that do nothing here.
 */
#include "shadertool/translate/translator.h"

#include <cctype>
#include <cstring>

#include "shadertool/frontend/builtin_functions.h"
#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/reserved_names.h"

namespace ShaderTool {

namespace {

// The type each constructor builds, in constructor order from bool.
struct ConstructedType {
    // basic, vector_size and matrix_size are passed straight to Type::Make to name the constructed
    // type.
    BasicType basic;
    int vector_size;
    int matrix_size;
};
// The table is indexed by op minus kFirstConstructor, both when a constructor call is named and
// when type names are learned. Its entries must therefore stay in the order of the constructor
// operators.
const ConstructedType kConstructedTypes[] = {
    {TYPE_BOOL, 1, 0},  {TYPE_FLOAT, 1, 0}, {TYPE_FLOAT, 2, 0}, {TYPE_FLOAT, 3, 0},
    {TYPE_FLOAT, 4, 0}, {TYPE_FLOAT, 0, 2}, {TYPE_FLOAT, 0, 3}, {TYPE_FLOAT, 0, 4},
    {TYPE_INT, 1, 0},   {TYPE_INT, 2, 0},   {TYPE_INT, 3, 0},   {TYPE_INT, 4, 0},
};

int OperatorId(Operator op) { return static_cast<int>(op); }

// Safe on null. It matches only aggregates whose op equals the given id.
bool IsAggregate(const ParserNode* node, int op) {
    return node && node->node_type == ParserNode::AGGREGATE_NODE && OperatorId(static_cast<const AggregateNode*>(node)->op) == op;
}

bool IsSelectionOrIteration(const ParserNode* node) {
    return node && (node->node_type == ParserNode::SELECTION_NODE || node->node_type == ParserNode::ITERATION_NODE);
}

bool IsConstructor(Operator op) { return op >= kFirstConstructor && op <= kLastConstructor; }

// The caller must pass a non-null node, because node_type is read at once.
bool IsExpression(const ParserNode* node) {
    switch (node->node_type) {
    case ParserNode::FUNCTION_CALL_NODE:
    case ParserNode::LITERAL_NODE:
    case ParserNode::OPERATOR_NODE:
    case ParserNode::SYMBOL_NODE: return true;
    default: return false;
    }
}

// The character is cast to unsigned char because isalnum is undefined for negative values other
// than EOF.
bool IsWordCharacter(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The variable a declaration list's item declares: the item, or the left
// operand of its initializer.
const SymbolNode* DeclaredSymbol(const ParserNode* item) {
    // A declarator with an initializer is an operator node whose left operand is the symbol. Any
    // other shape gives nullptr.
    if (item && item->node_type == ParserNode::OPERATOR_NODE) item = static_cast<const OperatorNode*>(item)->left;
    return item && item->node_type == ParserNode::SYMBOL_NODE ? static_cast<const SymbolNode*>(item) : nullptr;
}

// The body is the second child. A source prototype has no second child, so it gives nullptr.
const ParserNode* FunctionBody(const FunctionNode* function) {
    return function->children.count > 1 ? function->children[1] : nullptr;
}

// The parameters of a definition, or the arguments of a call, are the first child, and only when
// that child is an aggregate.
const AggregateNode* FunctionArguments(const FunctionNode* function) {
    if (function->children.count < 1 || !function->children[0]) return nullptr;
    if (function->children[0]->node_type != ParserNode::AGGREGATE_NODE) return nullptr;
    return static_cast<const AggregateNode*>(function->children[0]);
}

// A null or untyped node gives a default Type, which then names whatever GetTypeName makes of it.
Type TypeOf(const ParserNode* node) { return node && IsTypedNode(node) ? static_cast<const TypedNode*>(node)->type : Type(); }

// Decides the ";" for nodes that ProcessStatement writes through ProcessParserNode. Selections,
// iterations and braced sequences close themselves. A definition takes ";" only when it has no
// body, that is, when it is a prototype.
bool NeedsSemicolon(const ParserNode* node) {
    switch (node->node_type) {
    case ParserNode::FUNCTION_CALL_NODE:
    case ParserNode::JUMP_NODE:
    case ParserNode::LITERAL_NODE:
    case ParserNode::OPERATOR_NODE:
    case ParserNode::SYMBOL_NODE:
        return true;
    case ParserNode::AGGREGATE_NODE:
        return IsAggregate(node, OP_DECLARATION_LIST);
    case ParserNode::FUNCTION_DEFINITION_NODE:
        return FunctionBody(static_cast<const FunctionNode*>(node)) == nullptr;
    default:
        return false;
    }
}

}  // namespace

// output starts at the body, the section every statement returns to.
Translator::Translator(Log& log)
    : output(&body),
      log(log),
      indentation(0),
      level(0),
      target(ShaderTarget(0)),
      shader_type(UNKNOWN_SHADER),
      version(0),
      bitwise_operators_supported(false),
      inside_function(false),
      succeeded(true),
      pixel_position_passed(false),
      pixel_position_input(nullptr) {}

Translator::~Translator() {}

// Clears every per-tree section and flag so one translator can serve tree after tree. The learned
// names and names_target are kept, so a tree for the same target reuses them. level, version and
// bitwise support are left as they are, and Translate sets the parameters right after this call.
void Translator::Reset() {
    header.Clear();
    helpers.Clear();
    helper_names = nArray<nString>();
    prototypes = "";
    globals.Clear();
    body.Clear();
    indentation = 0;
    target = ShaderTarget(0);
    shader_type = UNKNOWN_SHADER;
    inside_function = false;
    output = &body;
    succeeded = true;
    node_depth = 0;
    located_node = nullptr;
    refused = nArray<nString>();
    user_functions.Clear();
    text_scope.Clear();
    text_scope_globals = 0;
    text_scope_base = 0;
    pixel_position_input = nullptr;
    globals_call_user_functions = false;
    replaced_nodes.count = 0;
}

void Translator::SetTranslationParameters(int level_mask, ShaderTarget new_target, ShaderType type,
                                          unsigned int new_version) {
    level = level_mask;
    target = new_target;
    shader_type = type;
    version = new_version;
}

// The order of the steps matters. Reset zeroes the target, so the parameters are set after it.
// KnowNames needs the target. CollectFileNames needs the names and must put the globals in scope
// before any function body is walked. On failure the method returns before the sections are
// joined.
bool Translator::Translate(const ShaderInfo& info, ShaderTarget new_target, int level_mask, ShaderType type,
                           const AggregateNode* root) {
    Reset();
    SetTranslationParameters(level_mask, new_target, type, info.version);
    // Only a pixel shader looks for the POSITION vertex output. With no break, the last match
    // wins.
    for (int i = 0; type == PIXEL_SHADER && i < info.vertex_output.count; ++i)
        if (info.vertex_output[i].semantic == OUTPUT_POSITION) pixel_position_input = &info.vertex_output[i];
    PreprocessShaderInfo(info);
    KnowNames();
    CollectFileNames(root);
    PreprocessTree(root);
    ProcessRoot(root);
    if (!succeeded) return false;
    ProcessShaderInfoDeclarations(info);
    PostProcess();
    PrependGlobalDeclarations();
    return true;
}

// A root that is neither a declaration list nor a list writes nothing.
void Translator::ProcessRoot(const AggregateNode* root) {
    if (!root) return;
    if (IsAggregate(root, OP_DECLARATION_LIST))
        ProcessVariableSequence(root);
    else if (IsAggregate(root, OP_LIST))
        ProcessSequence(root, true);
}

// Each non-empty section gets a blank line after it. For example, "float gain;\n" becomes "float
// gain;\n\n" before the prototypes. The joined text is swapped into body, so body then holds the
// whole translation.
void Translator::PrependGlobalDeclarations() {
    if (!header.IsEmpty()) header.Append("\n");
    if (!helpers.IsEmpty()) helpers.Append("\n");
    if (!globals.IsEmpty()) globals.Append("\n");
    if (!prototypes.IsEmpty()) prototypes.Append("\n");
    TextBuffer joined;
    joined.Append(header.c_str(), static_cast<size_t>(header.Length()));
    joined.Append(helpers.c_str(), static_cast<size_t>(helpers.Length()));
    // A global set from a call of a user function needs the function
    // declared before it; otherwise the globals keep their place first.
    if (globals_call_user_functions) joined.Append(prototypes);
    joined.Append(globals.c_str(), static_cast<size_t>(globals.Length()));
    if (!globals_call_user_functions) joined.Append(prototypes);
    joined.Append(body.c_str(), static_cast<size_t>(body.Length()));
    body.Swap(joined);
}

void Translator::PostProcess() {}

void Translator::PreprocessTree(const AggregateNode*) {}

bool Translator::SplitsStatement(const ParserNode*) const { return false; }

void Translator::ProcessSplitStatement(const ParserNode*) {}

// Entries are appended, never removed, during a walk. Reset only sets the count back to zero.
void Translator::ReplaceNode(const ParserNode* node, const nString& name, const ParserNode* substitute) {
    NodeReplacement replacement;
    replacement.node = node;
    replacement.name = name;
    replacement.substitute = substitute;
    replaced_nodes.InsertLast(replacement);
}

// Searches from the newest entry, so a later replacement of the same node wins.
const Translator::NodeReplacement* Translator::FindReplacement(const ParserNode* node) const {
    for (int i = replaced_nodes.count - 1; i >= 0; --i)
        if (replaced_nodes[i].node == node) return &replaced_nodes[i];
    return nullptr;
}

// A substitute node is written in place of the original. Without one, the bare name is written.
bool Translator::WriteReplacement(const ParserNode* node) {
    const NodeReplacement* replacement = FindReplacement(node);
    if (!replacement) return false;
    if (replacement->substitute)
        ProcessParserNode(replacement->substitute);
    else
        Write(replacement->name.c_str());
    return true;
}

void Translator::PreprocessShaderInfo(const ShaderInfo&) {}

void Translator::ProcessShaderInfoDeclarations(const ShaderInfo&) {}

nString Translator::GetTypeName(const Type& type) const { return ShaderTool::GetTypeName(type, false); }

nString Translator::GetTypeString(const Type& type) const {
    nString text;
    if (type.qualifier & 1) text = "const ";
    text.Append(GetTypeName(type).c_str());
    return text;
}

// A constructor is named by its row in the constructor table, whatever its call's name. Otherwise
// function_map can rename the call, and an unmapped name is kept. An empty name gives an empty
// string.
nString Translator::GetBuiltInFunctionName(const FunctionNode* call) {
    int op = OperatorId(call->op);
    if (op >= kFirstConstructor && op <= kLastConstructor) {
        const ConstructedType& made = kConstructedTypes[op - kFirstConstructor];
        return GetTypeName(Type::Make(made.basic, made.vector_size, made.matrix_size, TEXTURE_NONE));
    }
    if (call->name.IsEmpty()) return nString();
    auto* mapped = function_map.Find(call->name.c_str());
    if (mapped) return nString(mapped->value);
    return call->name;
}

// Writes one tab per level into the current output.
void Translator::AppendIndentation() {
    for (int i = 0; i < indentation; ++i) Write("\t");
}

// Any logged error clears succeeded. Translate checks that flag after the walk.
void Translator::LogError(const nString& message) {
    log.AddError("%s", message.c_str());
    succeeded = false;
}

// A missing node or a non-positive line falls back to an error without a location.
void Translator::LogErrorAt(const ParserNode* node, const nString& message) {
    if (!node || node->location.line <= 0) {
        LogError(message);
        return;
    }
    log.AddLocatedError(node->file, node->location.line, node->location.column, "%s", message.c_str());
    succeeded = false;
}

void Translator::LogErrorOnce(const nString& what, const nString& message) { LogErrorOnceAt(what, nullptr, message); }

// The key "what" lets each error be logged once per tree, since Reset clears refused. Different
// keys, such as "floor()" and "floor", let two errors about one name both appear.
void Translator::LogErrorOnceAt(const nString& what, const ParserNode* node, const nString& message) {
    for (int i = 0; i < refused.count; ++i)
        if (refused[i] == what) return;
    refused.InsertLast(what);
    LogErrorAt(node, message);
}

// --- Names ------------------------------------------------------------------------

bool Translator::WritesCallOf(const FunctionNode*) const { return true; }

// The target's reserved words, each overload of the built-in table named as
// the dialect writes its call (overloads of one name share it but for
// sampling, which names the texture kind), the dialect's substituted calls,
// the types its constructors and conversions name, and what the dialect
// adds.
void Translator::KnowNames() {
    // The name table is rebuilt only when the target changes. Reset leaves names_target alone, so
    // the cache survives from one tree to the next.
    if (names_target == target) return;
    names_target = target;
    names.Clear();
    called_names.count = 0;
    if (const ReservedNames* row = GetReservedNames(target))
        for (const WordSet* set : row->word_sets)
            for (const char* const* word = set ? set->words : nullptr; word && *word; ++word)
                names.AddLasting(*word, NAME_RESERVED);
    // called_names gets each name once, in first-seen order, because the NAME_CALLED bit is
    // checked before Add sets it.
    auto add_call = [this](const char* name, bool substituted) {
        if (!(names.Of(name) & NAME_CALLED)) called_names.InsertLast(nString(name));
        names.Add(name, substituted ? NAME_CALLED | NAME_SUBSTITUTED : NAME_CALLED);
    };
    const BuiltInFunctionManager& built_ins = BuiltInFunctionManager::Shared();
    const FunctionNode* previous = nullptr;
    for (int i = 0; i < built_ins.Count(); ++i) {
        const FunctionNode& function = built_ins[i];
        // Only adjacent entries are compared. A run of overloads of one name is learned from its
        // first entry, except for the sampling functions, whose overloads can each be written
        // under a different name.
        bool same_name = previous && previous->name == function.name && !IsSamplerFunctionOperator(function.op);
        previous = &function;
        if (same_name || IsConstructor(function.op) || !WritesCallOf(&function)) continue;
        nString name = GetBuiltInFunctionName(&function);
        // A name counts as substituted when the dialect's written name differs from the source
        // name.
        add_call(name.c_str(), !(name == function.name));
    }
    for (int i = 0; substituted_calls && i < SUBSTITUTED_CALL_COUNT; ++i)
        if (substituted_calls[i]) add_call(substituted_calls[i], true);
    // Each constructible type name is marked NAME_TYPE. WriteStatementExpression reads that bit to
    // spot a statement that starts with a type's call.
    for (const ConstructedType& made : kConstructedTypes) {
        Type type = Type::Make(made.basic, made.vector_size, made.matrix_size, TEXTURE_NONE);
        names.Add(GetTypeName(type).c_str(), NAME_TYPE);
    }
    AddDialectNames();
}

void Translator::AddDialectNames() {}

void Translator::AddNames(const char* const* list, int count, unsigned bits) {
    for (int i = 0; i < count; ++i) names.AddLasting(list[i], bits);
}

// Calling KnowNames first makes the list match the current target even before any Translate call.
const nArray<nString>& Translator::GetCalledNames() {
    KnowNames();
    return called_names;
}

bool Translator::IsSubstitutedCallName(const char* name) {
    KnowNames();
    return (names.Of(name) & NAME_SUBSTITUTED) != 0;
}

// By default, only a name the dialect substitutes counts as one a user function would overload.
bool Translator::IsReservedFunctionName(const FunctionNode*, unsigned bits) { return (bits & NAME_SUBSTITUTED) != 0; }

// Empty names are never reported. An error is logged once per name text. The name's bits are
// returned so the caller can decide whether the name enters the text scope.
unsigned Translator::CheckDeclaredName(const SymbolNode* symbol) {
    const char* name = symbol->name.c_str();
    unsigned bits = names.Of(name);
    if (*name && ((bits & NAME_RESERVED) || HasReservedForm(target, name)))
        LogErrorOnceAt(symbol->name, symbol, nString::Format("identifier '%s' is not supported.", name));
    return bits;
}

// The overload check and the identifier check use different keys, "name()" and "name", so one
// function can be reported for both.
void Translator::CheckFunctionNames(const FunctionNode* node) {
    const char* name = node->name.c_str();
    unsigned bits = names.Of(name);
    if (IsReservedFunctionName(node, bits))
        LogErrorOnceAt(nString::Format("%s()", name), node,
                       nString::Format("function '%s' would overload a built-in function.", name));
    if ((bits & NAME_RESERVED) || HasReservedForm(target, name))
        LogErrorOnceAt(node->name, node, nString::Format("identifier '%s' is not supported.", name));
    const AggregateNode* parameters = FunctionArguments(node);
    for (int i = 0; parameters && i < parameters->children.count; ++i) {
        const ParserNode* parameter = parameters->children[i];
        if (parameter && parameter->node_type == ParserNode::SYMBOL_NODE)
            CheckDeclaredName(static_cast<const SymbolNode*>(parameter));
    }
}

bool Translator::IsUserFunctionName(const char* name) const { return user_functions.Contains(name); }

// Globals are declared ahead of every function in the text, so each is
// visible to every call, also to those the source makes before it.
void Translator::CollectFileNames(const AggregateNode* root) {
    if (!root) return;
    const nArray<ParserNode*>& items = root->children;
    for (int i = 0; IsAggregate(root, OP_LIST) && i < items.count; ++i)
        if (items[i] && items[i]->node_type == ParserNode::FUNCTION_DEFINITION_NODE)
            user_functions.InsertLasting(static_cast<const FunctionNode*>(items[i])->name.c_str());
    for (int i = 0; i < items.count; ++i) {
        const ParserNode* item = items[i];
        // A declaration-list root is itself the one list to scan. The break below stops the loop
        // after that single pass.
        if (IsAggregate(root, OP_DECLARATION_LIST)) item = root;
        if (!IsAggregate(item, OP_DECLARATION_LIST)) continue;
        const AggregateNode* list = static_cast<const AggregateNode*>(item);
        for (int j = 0; j < list->children.count; ++j) {
            const SymbolNode* symbol = DeclaredSymbol(list->children[j]);
            if (!symbol) continue;
            const char* name = symbol->name.c_str();
            unsigned bits = names.Of(name);
            CheckGlobalName(symbol, bits);
            if ((bits & NAME_CALLED) || IsUserFunctionName(name)) text_scope.Push(name);
        }
        if (item == root) break;
    }
    text_scope_globals = text_scope.Count();
}

// A global and a function of one name are the same name twice in the
// text's global scope.
void Translator::CheckGlobalName(const SymbolNode* symbol, unsigned bits) {
    // Both errors use the key "global name", so at most one of them is logged per name.
    const char* name = symbol->name.c_str();
    if (IsUserFunctionName(name))
        LogErrorOnceAt(nString::Format("global %s", name), symbol,
                       nString::Format("global variable '%s' has the name of a function.", name));
    else if (bits & NAME_GLOBAL_BUILT_IN)
        LogErrorOnceAt(nString::Format("global %s", name), symbol,
                       nString::Format("global variable '%s' has the name of a built-in function of target '%s'.",
                                       name, GetTargetName(target)));
}

// Looks up the variable's name bits and passes them to the overload below.
void Translator::EnterTextScope(const SymbolNode* variable) {
    const char* name = variable->name.c_str();
    EnterTextScope(name, names.Of(name));
}

void Translator::EnterTextScope(const char* name, unsigned bits) {
    // The globals entered the scope before the walk.
    if (inside_function && *name && ((bits & NAME_CALLED) || IsUserFunctionName(name))) text_scope.Push(name);
}

// Truncation never goes below the globals. For example, with 2 globals and a mark of 1, the scope
// is cut to 2.
void Translator::CloseTextScope(int mark) { text_scope.Truncate(mark > text_scope_globals ? mark : text_scope_globals); }

// A variable counts as hiding the call only if its latest entry lies at or above text_scope_base.
// A helper raises that base, so the caller's locals do not count inside the helper's text.
void Translator::WriteCall(const char* name, const ParserNode* call) {
    if (text_scope.FindTop(name) >= text_scope_base)
        LogErrorOnceAt(nString::Format("hides %s", name), call,
                       nString::Format("variable '%s' hides the function of that name, which the text for target "
                                       "'%s' calls here.",
                                       name, GetTargetName(target)));
    Write(name);
    Write("(");
}

// The substituted_calls table must hold a name for which.
void Translator::WriteSubstitutedCall(SubstitutedCall which, const ParserNode* call) {
    WriteCall(substituted_calls[which], call);
}

// Only a declaration outside any function is redirected. ProcessStatement sets output back to the
// body after each statement.
void Translator::SetActiveSource(const ParserNode* node) {
    if (!inside_function && IsAggregate(node, OP_DECLARATION_LIST)) output = &globals;
}

// Replacements are checked before anything else, so a replaced node is never written. located_node
// follows the nearest ancestor with a location and is restored on the way out. Past
// kMaximumNodeDepth nothing below is written. The nesting error is logged only while no other
// error has been recorded.
void Translator::ProcessParserNode(const ParserNode* node) {
    if (!node) return;
    if (replaced_nodes.count > 0 && WriteReplacement(node)) return;
    const ParserNode* enclosing = located_node;
    if (node->location.line > 0) located_node = node;
    if (node_depth >= kMaximumNodeDepth) {
        if (succeeded) LogNestingError();
        succeeded = false;
    } else {
        ++node_depth;
        ProcessNodeOfItsType(node);
        --node_depth;
    }
    located_node = enclosing;
}

// Named by file, line and column, as the parser names its own nesting error.
void Translator::LogNestingError() {
    LogErrorAt(located_node, "expression is nested too deeply.");
}

// Node types not listed here write nothing.
void Translator::ProcessNodeOfItsType(const ParserNode* node) {
    switch (node->node_type) {
    case ParserNode::AGGREGATE_NODE: ProcessAggregateNode(static_cast<const AggregateNode*>(node)); break;
    case ParserNode::FUNCTION_DEFINITION_NODE: ProcessFunctionDefinitionNode(static_cast<const FunctionNode*>(node)); break;
    case ParserNode::FUNCTION_CALL_NODE: ProcessFunctionCallNode(static_cast<const FunctionNode*>(node)); break;
    case ParserNode::ITERATION_NODE: ProcessIterationNode(static_cast<const IterationNode*>(node)); break;
    case ParserNode::JUMP_NODE: ProcessJumpNode(static_cast<const JumpNode*>(node)); break;
    case ParserNode::LITERAL_NODE: ProcessLiteralNode(static_cast<const LiteralNode*>(node)); break;
    case ParserNode::OPERATOR_NODE: ProcessOperatorNode(static_cast<const OperatorNode*>(node)); break;
    case ParserNode::SELECTION_NODE: ProcessSelectionNode(static_cast<const SelectionNode*>(node)); break;
    case ParserNode::SYMBOL_NODE: ProcessSymbolNode(static_cast<const SymbolNode*>(node)); break;
    default: break;
    }
}

// The same two aggregate forms as ProcessRoot. Any other aggregate op writes nothing.
void Translator::ProcessAggregateNode(const AggregateNode* node) {
    if (IsAggregate(node, OP_DECLARATION_LIST))
        ProcessVariableSequence(node);
    else if (IsAggregate(node, OP_LIST))
        ProcessSequence(node, true);
}

// A branch or loop body: a single statement goes on its own line one level
// deeper; a sequence prints its own braces.
void Translator::ProcessAggregateNodeOrStatement(const ParserNode* node, bool indent) {
    if (!node) return;
    // A declaration standing alone as the body is a statement of its own
    // line, with its ";", as any other single statement.
    if (IsAggregate(node, OP_LIST)) {
        ProcessAggregateNode(static_cast<const AggregateNode*>(node));
        return;
    }
    if (SplitsStatement(node)) {
        // The statements it is written as stay the branch's together.
        AggregateNode block;
        block.scoped = true;
        block.children.InsertLast(const_cast<ParserNode*>(node));
        ProcessAggregateNode(&block);
        return;
    }
    if (indent) ++indentation;
    ProcessStatement(node, indent, false);
    if (indent) --indentation;
}

// Expression statements go through WriteStatementExpression, which may parenthesise them.
// Everything else decides its ";" by NeedsSemicolon. Because output is reset to the body at the
// end, a global declaration redirects only its own statement.
void Translator::ProcessStatement(const ParserNode* node, bool indent, bool newline) {
    if (!node) return;
    SetActiveSource(node);
    if (indent) AppendIndentation();
    if (SplitsStatement(node)) {
        ProcessSplitStatement(node);
    } else if (IsExpression(node)) {
        WriteStatementExpression(node);
        Write(";");
    } else {
        ProcessParserNode(node);
        if (NeedsSemicolon(node)) Write(";");
    }
    if (newline) Write("\n");
    output = &body;
}

// With type_begins_declaration set, a statement whose text starts with a type name directly
// followed by "(", such as "float2(a, b)", would read as a declaration. It is wrapped whole into
// "(float2(a, b))". Only the word characters at the statement's start are examined.
void Translator::WriteStatementExpression(const ParserNode* expression) {
    int start = output->Length();
    ProcessParserNode(expression);
    if (!type_begins_declaration) return;
    const char* text = output->c_str() + start;
    size_t length = 0;
    while (IsWordCharacter(text[length])) ++length;
    if (length == 0 || text[length] != '(' || !(names.Of(text, length) & NAME_TYPE)) return;
    output->Insert(start, "(");
    Write(")");
}

// A blank line goes before and after every if and every loop, and around every array declaration
// with an initialiser list. Two plain statements get none.
bool Translator::NeedsBlankLineBetween(const ParserNode* previous, const ParserNode* next) const {
    return IsSelectionOrIteration(previous) || IsSelectionOrIteration(next) ||
           IsInitializedArrayDeclaration(previous) || IsInitializedArrayDeclaration(next);
}

// Braces are written only for a scoped sequence. The closing "}" gets no newline here; the
// enclosing statement writes it. Names declared inside leave the text scope when the sequence
// ends.
void Translator::ProcessSequence(const AggregateNode* sequence, bool braces) {
    bool with_braces = braces && sequence->scoped;
    if (with_braces) {
        AppendIndentation();
        Write("{\n");
        ++indentation;
    }
    int scope = OpenTextScope();
    const ParserNode* previous = nullptr;
    for (int i = 0; i < sequence->children.count; ++i) {
        const ParserNode* statement = sequence->children[i];
        if (!statement) continue;
        if (previous && NeedsBlankLineBetween(previous, statement)) Write("\n");
        ProcessStatement(statement, true, true);
        previous = statement;
    }
    CloseTextScope(scope);
    if (with_braces) {
        --indentation;
        AppendIndentation();
        Write("}");
    }
}

// An initialised array declaration is an array-sized list whose first declarator is an initializer
// operator.
bool Translator::IsInitializedArrayDeclaration(const ParserNode* node) {
    if (!IsAggregate(node, OP_DECLARATION_LIST)) return false;
    const AggregateNode* list = static_cast<const AggregateNode*>(node);
    return list->type.array_size != 0 && list->children.count > 0 && list->children[0] &&
           list->children[0]->node_type == ParserNode::OPERATOR_NODE;
}

// Writes the type string and a space, then comma-separated declarators. Array lists take their own
// path.
void Translator::ProcessVariableSequence(const AggregateNode* list) {
    output->AppendFormatted("%s ", GetTypeString(list->type).c_str());
    if (list->type.array_size != 0) {
        ProcessVariableArraySequence(list);
        return;
    }
    for (int i = 0; i < list->children.count; ++i) {
        if (i > 0) Write(", ");
        ProcessDeclarator(list->children[i]);
    }
}

// declaration_scope_takes_initializer decides whether the name is already in scope while its
// initializer is written. When it is, "float floor = floor(x);" reports the call as hidden by the
// variable. When it is not, the variable enters scope only after its initializer.
void Translator::ProcessDeclarator(const ParserNode* item) {
    const SymbolNode* symbol = DeclaredSymbol(item);
    unsigned bits = symbol ? CheckDeclaredName(symbol) : 0;
    if (symbol && declaration_scope_takes_initializer) EnterTextScope(symbol->name.c_str(), bits);
    ProcessParserNode(item);
    if (symbol && !declaration_scope_takes_initializer) EnterTextScope(symbol->name.c_str(), bits);
}

// Only the first name of a list is the array ("float a[2], b;" makes b a
// float), so the names after it follow as plain declarators.
void Translator::ProcessVariableArraySequence(const AggregateNode* list) {
    // A list with no first declarator writes nothing after its type.
    if (list->children.count < 1 || !list->children[0]) return;
    const ParserNode* item = list->children[0];
    const SymbolNode* symbol = DeclaredSymbol(item);
    unsigned bits = symbol ? CheckDeclaredName(symbol) : 0;
    if (symbol && declaration_scope_takes_initializer) EnterTextScope(symbol->name.c_str(), bits);
    if (item->node_type == ParserNode::OPERATOR_NODE) {
        const OperatorNode* initialized = static_cast<const OperatorNode*>(item);
        ProcessParserNode(initialized->left);
        // The size follows the name, giving "w[2]" and not "w" followed by a size elsewhere.
        output->AppendFormatted("[%i]", list->type.array_size);
        ProcessArrayInitializerList(initialized);
    } else {
        ProcessParserNode(item);
        output->AppendFormatted("[%i]", list->type.array_size);
    }
    if (symbol && !declaration_scope_takes_initializer) EnterTextScope(symbol->name.c_str(), bits);
    for (int i = 1; i < list->children.count; ++i) {
        Write(", ");
        ProcessDeclarator(list->children[i]);
    }
}

// For example, the elements 0.25f and 0.75f at indentation 0 give " =\n{\n\t0.25f,\n\t0.75f\n}".
// An initializer that is not a list is written as the single indented element.
void Translator::ProcessArrayInitializerList(const OperatorNode* node) {
    Write(" =\n");
    AppendIndentation();
    Write("{\n");
    ++indentation;
    const ParserNode* list = node->right;
    if (IsAggregate(list, OP_LIST)) {
        const AggregateNode* elements = static_cast<const AggregateNode*>(list);
        for (int i = 0; i < elements->children.count; ++i) {
            if (i > 0) Write(",\n");
            AppendIndentation();
            ProcessParserNode(elements->children[i]);
        }
    } else if (list) {
        AppendIndentation();
        ProcessParserNode(list);
    }
    Write("\n");
    --indentation;
    AppendIndentation();
    Write("}");
}

// The head is built once and used both for the prototype and for the definition's text. Every
// function not named main adds a prototype line, even when the source itself gives only a
// prototype.
void Translator::ProcessFunctionDefinitionNode(const FunctionNode* function) {
    nString head = nString::Format("%s %s(", GetTypeString(function->type).c_str(), function->name.c_str());
    const AggregateNode* parameters = FunctionArguments(function);
    for (int i = 0; parameters && i < parameters->children.count; ++i) {
        const ParserNode* parameter = parameters->children[i];
        if (!parameter || parameter->node_type != ParserNode::SYMBOL_NODE) continue;
        const SymbolNode* symbol = static_cast<const SymbolNode*>(parameter);
        head.AppendFormatted("%s%s %s", i > 0 ? ", " : "", GetTypeString(symbol->type).c_str(), symbol->name.c_str());
    }
    head.Append(")");
    if (strcmp(function->name.c_str(), "main") != 0) prototypes.AppendFormatted("%s;\n", head.c_str());

    const ParserNode* function_body = FunctionBody(function);
    // A prototype in the source keeps only its head; the statement adds ";".
    output->AppendFormatted("%s%s%s", output->IsEmpty() ? "" : "\n", head.c_str(), function_body ? "\n" : "");
    // A body that is not an aggregate leaves only the head, with no scope and no inside_function.
    if (!function_body || function_body->node_type != ParserNode::AGGREGATE_NODE) return;
    // inside_function keeps nested declarations in the body and lets their names enter the text
    // scope. The parameters enter that scope before the body is walked.
    inside_function = true;
    int scope = OpenTextScope();
    for (int i = 0; parameters && i < parameters->children.count; ++i) {
        const ParserNode* parameter = parameters->children[i];
        if (parameter && parameter->node_type == ParserNode::SYMBOL_NODE)
            EnterTextScope(static_cast<const SymbolNode*>(parameter));
    }
    ProcessSequence(static_cast<const AggregateNode*>(function_body), true);
    CloseTextScope(scope);
    inside_function = false;
}

void Translator::ProcessFunctionCallNode(const FunctionNode* call) {
    // A user call written into the globals section makes the assembly place the prototypes ahead
    // of the globals.
    if (!call->built_in && output == &globals) globals_call_user_functions = true;
    nString name = call->built_in ? GetBuiltInFunctionName(call) : call->name;
    // A constructor is a type's name, which no variable can have.
    if (IsConstructor(call->op)) {
        Write(name.c_str());
        Write("(");
    } else {
        WriteCall(name.c_str(), call);
    }
    const AggregateNode* arguments = FunctionArguments(call);
    for (int i = 0; arguments && i < arguments->children.count; ++i) {
        if (i > 0) Write(", ");
        ProcessParserNode(arguments->children[i]);
    }
    Write(")");
}

// A space goes between the symbol and the operand only when the symbol's last character equals the
// operand text's first character. "-" before "--x" gives "- --x", "--" before "-x" gives "-- -x",
// and "-" before "+x" stays "-+x". An empty operand adds nothing.
void Translator::WritePrefixOperator(const char* symbol, const ParserNode* operand) {
    Write(symbol);
    int operand_start = output->Length();
    ProcessParserNode(operand);
    size_t symbol_length = strlen(symbol);
    if (symbol_length == 0 || output->Length() <= operand_start) return;
    char last = symbol[symbol_length - 1];
    if ((last == '-' || last == '+') && (*output)[operand_start] == last) output->Insert(operand_start, " ");
}

// Prefix, postfix, parentheses, subscript and member forms are checked after they are written.
// Binary operators return early, because WriteOperatorChain checks each link itself.
void Translator::ProcessOperatorNode(const OperatorNode* node) {
    int op = OperatorId(node->op);
    const char* symbol = GetOperatorString(node->op);
    switch (op) {
    case OP_BITWISE_NOT:
    case OP_LOGICAL_NOT:
    case OP_NEGATE:
    case OP_UNARY_PLUS:
    case OP_PRE_DECREMENT:
    case OP_PRE_INCREMENT:
        WritePrefixOperator(symbol, node->left);
        break;
    case OP_PARENTHESES:
        Write("(");
        ProcessParserNode(node->left);
        Write(")");
        break;
    case OP_POST_DECREMENT:
    case OP_POST_INCREMENT:
        ProcessParserNode(node->left);
        Write(symbol);
        break;
    case OP_SUBSCRIPT:
        ProcessParserNode(node->left);
        Write("[");
        ProcessParserNode(node->right);
        Write("]");
        break;
    case OP_SELECT:
        ProcessParserNode(node->left);
        Write(symbol);
        ProcessParserNode(node->right);
        break;
    default:
        WriteOperatorChain(node);
        return;
    }
    CheckOperatorSupport(node);
}

bool Translator::WritesOperatorBetweenOperands(const OperatorNode*) const { return true; }

void Translator::CheckOperatorSupport(const OperatorNode* node) {
    if (!bitwise_operators_supported && IsBitwiseOperator(node->op)) LogError("bit-wise operations are not supported.");
}

// "a + b - c" is the tree ((a + b) - c): each link is written as the
// recursion would write it, left operand, operator, right operand, and
// checked after its right operand, in the same order.
void Translator::WriteOperatorChain(const OperatorNode* node) {
    int base = chain_nodes.count;
    chain_nodes.InsertLast(node);
    const OperatorNode* innermost = node;
    while (node->right && IsLeftChainStep(innermost->op, innermost->left)) {
        const OperatorNode* inner = static_cast<const OperatorNode*>(innermost->left);
        // A link written otherwise, or replaced, is written as an operand.
        if (!WritesOperatorBetweenOperands(inner) || (replaced_nodes.count > 0 && FindReplacement(inner))) break;
        chain_nodes.InsertLast(inner);
        innermost = inner;
    }
    ProcessParserNode(innermost->left);
    for (int i = chain_nodes.count - 1; i >= base; --i) {
        const OperatorNode* link = chain_nodes[i];
        output->AppendFormatted(" %s ", GetOperatorString(link->op));
        ProcessParserNode(link->right);
        CheckOperatorSupport(link);
    }
    chain_nodes.count = base;
}

// The search ends at the first operator that modifies its left operand, or at the first call that
// is not built in. Built-in calls and lists only add their children to the search. The order of
// visits does not change the answer.
bool Translator::HasSideEffects(const ParserNode* node) {
    // Along a stack, not by recursion: an index may be a long expression.
    nArray<const ParserNode*> pending;
    if (node) pending.InsertLast(node);
    while (pending.count > 0) {
        const ParserNode* next = pending[--pending.count];
        if (!next) continue;
        switch (next->node_type) {
        case ParserNode::OPERATOR_NODE: {
            const OperatorNode* op = static_cast<const OperatorNode*>(next);
            if (ModifiesLeftOperand(op->op)) return true;
            pending.InsertLast(op->left);
            pending.InsertLast(op->right);
            break;
        }
        case ParserNode::FUNCTION_CALL_NODE:
        case ParserNode::AGGREGATE_NODE: {
            // A call's children are its argument list.
            const AggregateNode* list = static_cast<const AggregateNode*>(next);
            if (next->node_type == ParserNode::FUNCTION_CALL_NODE && !static_cast<const FunctionNode*>(next)->built_in)
                return true;
            for (int i = 0; i < list->children.count; ++i) pending.InsertLast(list->children[i]);
            break;
        }
        default: break;
        }
    }
    return false;
}

// The helper is named from kHelperFunctionPrefix, the operation and both type names. For example,
// float2 with float ends in "_float2_float". It is written once per name per translation.
void Translator::WriteCompoundAssignmentThroughHelper(const OperatorNode* node, const char* operation) {
    Type left_type = TypeOf(node->left);
    Type right_type = TypeOf(node->right);
    nString left_name = GetTypeName(left_type);
    nString right_name = GetTypeName(right_type);
    nString name = nString::Format("%s%s_%s_%s", kHelperFunctionPrefix, operation, left_name.c_str(), right_name.c_str());
    bool written = false;
    for (int i = 0; i < helper_names.count && !written; ++i) written = helper_names[i] == name;
    if (!written) {
        helper_names.InsertLast(name);
        // The helper's statement is the target's own rewrite of the
        // assignment, on the two parameters.
        SymbolNode left;
        left.name = "left";
        left.type = left_type;
        SymbolNode right;
        right.name = "right";
        right.type = right_type;
        OperatorNode assignment;
        assignment.op = node->op;
        assignment.left = &left;
        assignment.right = &right;
        assignment.type = node->type;
        TextBuffer statement;
        TextBuffer* enclosing = output;
        output = &statement;
        // The helper stands ahead of the globals, a function of its own.
        int enclosing_base = text_scope_base;
        // Raising the base keeps the caller's locals from counting as hiding a call inside the
        // helper's text.
        text_scope_base = text_scope.Count();
        ProcessParserNode(&assignment);
        text_scope_base = enclosing_base;
        output = enclosing;
        if (!helpers.IsEmpty()) helpers.Append("\n");
        helpers.AppendFormatted("%s %s(inout %s left, %s right)\n{\n\t%s;\n\treturn left;\n}\n", left_name.c_str(),
                                name.c_str(), left_name.c_str(), right_name.c_str(), statement.c_str());
    }
    // The original assignment is written as a call, name(left operand, right operand). The helper
    // returns left, so the call keeps the assignment's value.
    WriteCall(name.c_str(), node);
    ProcessParserNode(node->left);
    Write(", ");
    ProcessParserNode(node->right);
    Write(")");
}

void Translator::CheckPixelPositionRead(const OperatorNode* select) {
    // Nothing is checked once pixel_position_passed is set, or when no vertex output has the
    // POSITION semantic, or outside a pixel shader.
    if (pixel_position_passed || !pixel_position_input || shader_type != PIXEL_SHADER) return;
    const ParserNode* left = select->left;
    const ParserNode* right = select->right;
    // Only the direct form symbol.symbol is matched, where the structure symbol is named "input"
    // and has structure type.
    if (!left || !right || left->node_type != ParserNode::SYMBOL_NODE || right->node_type != ParserNode::SYMBOL_NODE)
        return;
    const SymbolNode* structure = static_cast<const SymbolNode*>(left);
    const SymbolNode* member = static_cast<const SymbolNode*>(right);
    if (structure->type.basic_type != TYPE_STRUCTURE || strcmp(structure->name.c_str(), "input") != 0) return;
    if (!(member->name == pixel_position_input->id)) return;
    LogErrorAt(select, nString::Format("'input.%s' (the POSITION output) is not supported in the pixel shader of "
                                       "target '%s'.",
                                       member->name.c_str(), GetTargetName(target)));
}

// An operand is optional, which gives either "return;" or "return a;".
void Translator::ProcessJumpNode(const JumpNode* node) {
    Write(GetOperatorString(node->op));
    if (node->operand) {
        Write(" ");
        ProcessParserNode(node->operand);
    }
}

void Translator::ProcessLiteralNode(const LiteralNode* node) { Write(node->text.c_str()); }

// Shader constants are written with the "_const_" prefix, so "tint" becomes "_const_tint".
void Translator::ProcessSymbolNode(const SymbolNode* node) {
    if (node->shader_constant)
        output->AppendFormatted("_const_%s", node->name.c_str());
    else
        Write(node->name.c_str());
}

// The then branch has its own scope. An unsplit else that holds another if stays on the "else"
// line and is written without indentation or newline, so the nested if produces "else if (b)" at
// the current level.
void Translator::ProcessSelectionNode(const SelectionNode* node) {
    Write("if (");
    ProcessParserNode(node->condition);
    Write(")\n");
    int scope = OpenTextScope();
    ProcessAggregateNodeOrStatement(node->then_branch, true);
    CloseTextScope(scope);
    const ParserNode* else_branch = node->else_branch;
    if (!else_branch) return;
    Write("\n");
    AppendIndentation();
    // An "else if" whose condition is split goes in braces, so that what
    // runs before its test runs only when the else is taken.
    bool chained = else_branch->node_type == ParserNode::SELECTION_NODE && !SplitsStatement(else_branch);
    Write(chained ? "else " : "else\n");
    if (chained)
        ProcessStatement(else_branch, false, false);
    else
        ProcessAggregateNodeOrStatement(else_branch, true);
    CloseTextScope(scope);
}

// A do-while writes "do", then the body, then the tail "while (c);" on its own indented line. The
// default case also catches any other kind.
void Translator::ProcessIterationNode(const IterationNode* node) {
    // A for loop's declaration is visible in its condition, step and body.
    int scope = OpenTextScope();
    switch (node->kind) {
    case IterationNode::WHILE: ProcessWhileLoop(node); break;
    case IterationNode::FOR: ProcessForLoop(node); break;
    default: Write("do\n"); break;
    }
    ProcessAggregateNodeOrStatement(node->body, true);
    if (node->kind == IterationNode::DO_WHILE) ProcessWhileLoop(node);
    CloseTextScope(scope);
}

void Translator::ProcessForLoop(const IterationNode* node) {
    Write("for (");
    // An expression initializer gets the same type-call parenthesising as a statement. A
    // declaration is written as its list without ";". Null parts leave empty slots between the
    // separators.
    if (node->initializer && IsExpression(node->initializer))
        WriteStatementExpression(node->initializer);
    else
        ProcessParserNode(node->initializer);
    Write("; ");
    ProcessParserNode(node->condition);
    Write("; ");
    ProcessParserNode(node->increment);
    Write(")\n");
}

// A do-while tail starts on a new indented line and ends with ");" and no newline, as a statement
// does.
void Translator::ProcessWhileLoop(const IterationNode* node) {
    bool do_while_tail = node->kind == IterationNode::DO_WHILE;
    if (do_while_tail) {
        Write("\n");
        AppendIndentation();
    }
    Write("while (");
    ProcessParserNode(node->condition);
    Write(do_while_tail ? ");" : ")\n");
}

// Reads the bitwise flag from the operator table. An operator missing from the table counts as not
// bitwise.
bool Translator::IsBitwiseOperator(Operator op) {
    const OperatorDescription* description = FindOperator(op);
    return description && description->bitwise;
}

// Both ends of the sampling range are included.
bool Translator::IsSamplerFunctionOperator(Operator op) {
    int id = OperatorId(op);
    return id >= OP_SAMPLE_TEXTURE && id <= OP_SAMPLE_TEXTURE_LOD_OFFSET;
}

// Types without a texture kind give an empty suffix.
const char* Translator::GetTextureTypeNameSuffix(const Type& type) {
    switch (type.texture_kind) {
    case TEXTURE_2D: return "2D";
    case TEXTURE_3D: return "3D";
    case TEXTURE_CUBE: return "Cube";
    default: return "";
    }
}

}  // namespace ShaderTool
