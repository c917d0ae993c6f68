/*
 * Turns the tokens of one ZKSL source into a tree of ParserNode objects owned by node_list, with
 * root as the list of external declarations. Parse resets everything, points the tokenizer at the
 * source, loads the shader's structures and variables, then runs zkslyyparse on this parser.
 * ReadToken supplies its tokens, and the Make, Begin, Finish, Declare and Append methods build
 * nodes, passing type and scope checks to semantics. Nest keeps each node's depth at one more than
 * its deepest child and reports one error where the limit is crossed. Every error goes through
 * ReportError or semantics and clears semantics.valid, which IsValid reads once the whole-program
 * checks have run.
 */
#include "shadertool/frontend/parser.h"

#include <climits>
#include <cstdlib>
#include <cstdarg>
#include <cstring>

namespace ShaderTool {

// ---- Lifecycle. ----

Parser::Parser(Log& parser_log)
    : log(parser_log), tokenizer(parser_log), semantics(parser_log, node_list, &tokenizer) {}

Parser::~Parser() {
    // The tree goes first; the tables hold pointers into it.
    DestroyNodes();
}

// Frees every node and clears root, which points into node_list and would otherwise dangle.
void Parser::DestroyNodes() {
    node_list.DestroyAll();
    root = nullptr;
}

// Root is cleared before the node is destroyed, so a later AddExternalDeclaration starts a new
// list instead of appending to freed memory.
void Parser::RemoveAndDestroyNode(ParserNode* node) {
    if (node == root) root = nullptr;
    node_list.RemoveAndDestroy(node);
}

// Leaves no tree, token, symbol or tokenizer state from an earlier parse. Initialize calls it, so
// each Parse starts from nothing, and the nodes go before the tables, as in the destructor.
void Parser::Reset() {
    DestroyNodes();
    tokens.Clear();
    semantics.Reset();
    tokenizer.Reset();
}

void Parser::Initialize(const ShaderSource& source) {
    Reset();
    // The keyword map is set up on every Initialize, after semantics has learned the shader type.
    semantics.Initialize(source.type);
    Tokenizer::InitializeZKSLKeywordMap();
    tokenizer.SetSource(source.file.c_str(), source.code, source.line);
    // Nodes made before the first token is read carry the source's own file name.
    node_list.SetFile(tokenizer.GetFileName());
    current_location = SourceLocation{1, source.line};
}

// When the grammar fails, the three whole-program checks are skipped and false is returned at
// once. Otherwise they run in order, and any error they report shows through IsValid.
bool Parser::Parse(const ShaderInfo& info, const ShaderSource& source) {
    Initialize(source);
    InitializeStructuresAndVariables(info);
    if (zkslyyparse(this) != 0) {
        semantics.valid = false;
        return false;
    }
    CheckFunctionDefinitions();
    CheckFunctionRecursion();
    CheckOutputsNotSet();
    return IsValid();
}

void Parser::InitializeStructuresAndVariables(const ShaderInfo& info) {
    semantics.InitializeStructuresAndVariables(info);
}

void Parser::CheckFunctionDefinitions() {
    semantics.CheckFunctionDefinitions();
}

void Parser::CheckFunctionRecursion() {
    semantics.CheckFunctionRecursion();
}

void Parser::CheckOutputsNotSet() {
    semantics.CheckOutputsNotSet();
}

// The message is formatted into a 512-byte buffer. nStringFormatDynamic returns other storage when
// the text does not fit, and that storage is freed here. The text is passed on under "%s", so a
// '%' inside a token name is printed as it stands. Any error marks the whole parse invalid.
void Parser::ReportError(const SourceLocation& location, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[512];
    char* text = nStringFormatDynamic(buffer, sizeof buffer, format, args);
    va_end(args);
    log.AddLocatedError(tokenizer.GetFileName(), location.line, location.column, "%s", text);
    if (text != buffer) delete[] text;
    semantics.valid = false;
}

// ---- Lexer adapter. ----

// Token kinds the grammar has a terminal for; everything else (string
// literals, "#", preprocessor kinds, the unset kind, stray characters and
// bytes outside the language) reaches the grammar as an invalid token.
static bool IsGrammarTerminal(int type) {
    // The test depends on the order of the Token enum: each range runs from its first kind to its
    // last. A new kind placed outside these ranges reaches the grammar as -1.
    if (type >= Token::TK_BOOL && type <= Token::TK_WHILE) return true;
    if (type >= Token::TK_BOOL_CONSTANT && type <= Token::TK_INT_CONSTANT) return true;
    if (type >= Token::TK_AMPERSAND && type <= Token::TK_ASSIGN_XOR) return true;
    // TK_HASH sits inside the punctuation range and is the one kind left out of it.
    if (type >= Token::TK_ASTERISK && type <= Token::TK_RIGHT_PARENTHESIS) return type != Token::TK_HASH;
    return type == Token::TK_RESERVED;
}

// The value is zeroed and the new token is appended to tokens, so value->token.token refers to
// storage the parser keeps. The result is 0 at TK_END, the token's own kind for a grammar
// terminal, and -1 for anything else.
int Parser::ReadToken(ParserValue* value) {
    memset(static_cast<void*>(value), 0, sizeof *value);
    Token& token = tokens.New();
    token.type = Token::TK_UNSET;
    tokenizer.TokenizeNextInput(token);
    value->token.token = &token;
    // Syntax errors reported later through ReportSyntaxError point at the most recent token read.
    current_location = token.location;
    // Included code names its own file.
    node_list.SetFile(tokenizer.GetFileName());
    int type = token.type;
    if (type == Token::TK_END) return 0;
    return IsGrammarTerminal(type) ? type : -1;
}

void Parser::ReportSyntaxError(const char* message) {
    ReportError(current_location, "%s", message);
}

// ---- Nesting. ----

void Parser::Nest(ParserNode* node, const ParserNode* child) {
    // A node's depth only rises, and a null node or child changes nothing. The error is raised
    // only when the depth becomes exactly kMaximumNestingDepth + 1. With a limit of 3, a child of
    // depth 3 gives its parent depth 4 and one error; the grandparent reaches 5 and reports
    // nothing more.
    if (!node || !child || child->depth + 1 <= node->depth) return;
    node->depth = child->depth + 1;
    if (node->depth != kMaximumNestingDepth + 1) return;
    // Lists carry no place of their own; the token being read stands near.
    bool placed = node->location.line > 0;
    ReportError(placed ? node->location : current_location, "expression is nested too deeply.");
}

// ---- Expressions. ----

static TypedNode* AsTyped(ParserNode* node) {
    // Yields null both for a null node and for a node that carries no type.
    return node && IsTypedNode(node) ? static_cast<TypedNode*>(node) : nullptr;
}

ParserNode* Parser::ReferToVariable(const Token& name) {
    return semantics.GetSymbolNode(name.text, name.location);
}

// Decimal, octal and hexadecimal alike, read and bounded as the
// preprocessor and the Shader XML reader read them.
ParserNode* Parser::MakeLiteral(BasicType basic, const Token& token) {
    // An int literal past 32 bits is reported, yet its node is still made, so parsing goes on and
    // may find further errors.
    if (basic == TYPE_INT && !ReadIntLiteral(token.text).FitsIn32Bits())
        ReportError(token.location, kIntLiteralPast32Bits, token.text);
    return node_list.CreateLiteralNode(basic, token.text, token.location);
}

ParserNode* Parser::MakeParentheses(const Token& parenthesis, ParserNode* expression) {
    OperatorNode* node = node_list.CreateOperatorNode(OP_PARENTHESES, parenthesis.location);
    node->left = expression;
    // An untyped inner expression leaves the parentheses node with the type it was created with.
    if (TypedNode* inner = AsTyped(expression)) node->type = inner->type;
    Nest(node, expression);
    return node;
}

ParserNode* Parser::MakeSubscript(ParserNode* left, const Token& bracket, ParserNode* index) {
    OperatorNode* node = node_list.CreateOperatorNode(OP_SUBSCRIPT, bracket.location);
    // Semantics stores the operands and the result type. Nesting is computed from the nodes the
    // parser passed in.
    semantics.EvaluateSubscriptOperationAndSetOperands(node, left, index);
    Nest(node, left);
    Nest(node, index);
    return node;
}

ParserNode* Parser::MakeMemberSelection(ParserNode* left, const Token& period, const Token& member) {
    OperatorNode* node = node_list.CreateOperatorNode(OP_SELECT, period.location);
    semantics.EvaluateMemberOperationAndSetOperands(node, left, member.text);
    Nest(node, left);
    return node;
}

ParserNode* Parser::MakeUnary(Operator op, const Token& at, ParserNode* operand) {
    OperatorNode* node = node_list.CreateOperatorNode(op, at.location);
    semantics.EvaluateGeneralOperationAndSetOperands(node, operand, nullptr);
    // Semantics may replace the operand with a conversion, so depth is taken from the operand
    // actually stored when there is one.
    Nest(node, node->left ? node->left : operand);
    return node;
}

ParserNode* Parser::MakeBinary(Operator op, const Token& at, ParserNode* left, ParserNode* right) {
    OperatorNode* node = node_list.CreateOperatorNode(op, at.location);
    semantics.EvaluateGeneralOperationAndSetOperands(node, left, right);
    // The operands may have been replaced by conversions.
    const ParserNode* first = node->left ? node->left : left;
    // When IsLeftChainStep holds, the left operand adds no level: the node takes its depth rather
    // than one more. Only the right operand, or a left operand that is not such a step, makes the
    // node one deeper.
    if (!IsLeftChainStep(op, first))
        Nest(node, first);
    else if (first->depth > node->depth)
        node->depth = first->depth;
    Nest(node, node->right ? node->right : right);
    return node;
}

ParserNode* Parser::MakeConditional(ParserNode* condition, const Token& question, ParserNode* if_true,
                                    const Token& colon, ParserNode* if_false) {
    // A conditional is two binary nodes. OP_ALTERNATIVES joins the two branches at the colon, and
    // OP_CONDITIONAL joins the condition to that node at the question mark, so both parts go
    // through semantics and the depth checks.
    ParserNode* alternatives = MakeBinary(OP_ALTERNATIVES, colon, if_true, if_false);
    return MakeBinary(OP_CONDITIONAL, question, condition, alternatives);
}

// ---- Calls. ----

FunctionIdentifier Parser::IdentifyConstructor(const ParserType& type) {
    FunctionIdentifier identifier;
    // The identifier is zeroed first, so fields not set here read as zero or false.
    memset(static_cast<void*>(&identifier), 0, sizeof identifier);
    identifier.is_constructor = true;
    identifier.name = "";
    identifier.type = type;
    return identifier;
}

FunctionIdentifier Parser::IdentifyFunction(const Token& name) {
    FunctionIdentifier identifier;
    memset(static_cast<void*>(&identifier), 0, sizeof identifier);
    size_t length = strlen(name.text);
    // A name longer than kMaximumNameLength is stored as empty. BeginFunctionCall then falls back
    // to a function node that holds the full text.
    identifier.name = length <= FunctionIdentifier::kMaximumNameLength ? name.text : "";
    return identifier;
}

ParserNode* Parser::BeginFunctionCall(const FunctionIdentifier& identifier, const Token& name,
                                      const Token& parenthesis) {
    if (identifier.is_constructor || identifier.name[0] != '\0')
        return node_list.CreateFunctionCallNode(identifier, parenthesis.location);
    // Declarations keep names of all 128 characters, so calls do too.
    return node_list.CreateFunctionNode(ParserNode::FUNCTION_CALL_NODE, name.text, parenthesis.location);
}

// A definition or call node keeps its parameter or argument list as children[0]. For any other
// node, or a node without that child, the result is null and AddArgument and AddParameter add
// nothing.
static AggregateNode* ParameterList(ParserNode* function) {
    if (!function) return nullptr;
    if (function->node_type != ParserNode::FUNCTION_DEFINITION_NODE &&
        function->node_type != ParserNode::FUNCTION_CALL_NODE)
        return nullptr;
    FunctionNode* node = static_cast<FunctionNode*>(function);
    if (node->children.count < 1 || !node->children[0]) return nullptr;
    return static_cast<AggregateNode*>(node->children[0]);
}

ParserNode* Parser::AddArgument(ParserNode* call, ParserNode* argument) {
    if (AggregateNode* arguments = ParameterList(call)) arguments->children.InsertLast(argument);
    Nest(call, argument);
    return call;
}

ParserNode* Parser::FinishFunctionCall(ParserNode* call) {
    // Semantics checks the call only here, after every argument has been added.
    semantics.EvaluateFunctionCall(static_cast<FunctionNode*>(call));
    return call;
}

// ---- Functions. ----

ParserNode* Parser::BeginFunction(const ParserType& return_type, const Token& name) {
    FunctionNode* function =
        node_list.CreateFunctionNode(ParserNode::FUNCTION_DEFINITION_NODE, name.text, name.location);
    function->type = GetTypeFromParserType(return_type);
    // The true flag marks a function's return type. QualifyParameter passes false for a parameter.
    semantics.CheckFunctionType(function, true);
    return function;
}

ParserNode* Parser::MakeParameter(const ParserType& type, const Token& name) {
    return node_list.CreateSymbolNode(GetTypeFromParserType(type), name);
}

ParserNode* Parser::MakeUnnamedParameter(const ParserType& type, const Token& type_word) {
    // An unnamed parameter is a symbol whose name is empty.
    SymbolNode* parameter = node_list.CreateSymbolNode(GetTypeFromParserType(type), "");
    // Messages about the parameter point at its type word.
    parameter->location = type_word.location;
    return parameter;
}

ParserNode* Parser::QualifyParameter(const ParserType& qualifier, ParserNode* parameter) {
    SymbolNode* symbol = static_cast<SymbolNode*>(parameter);
    // Qualifier bits are combined with the parameter's existing ones and then checked together.
    symbol->type.qualifier |= qualifier.qualifier;
    semantics.CheckFunctionType(symbol, false);
    return symbol;
}

ParserNode* Parser::AddParameter(ParserNode* function, ParserNode* parameter) {
    if (AggregateNode* parameters = ParameterList(function)) parameters->children.InsertLast(parameter);
    return function;
}

ParserNode* Parser::DeclarePrototype(ParserNode* prototype) {
    // The node returned by semantics.AddFunction replaces the prototype in the tree.
    return semantics.AddFunction(static_cast<FunctionNode*>(prototype), false);
}

ParserNode* Parser::BeginFunctionDefinition(ParserNode* prototype) {
    // The function made active here stays active until FinishFunctionDefinition resets it, so
    // ValidateReturn calls made while the body is built see this function.
    FunctionNode* function = semantics.AddFunction(static_cast<FunctionNode*>(prototype), true);
    semantics.SetFunctionActive(function);
    return function;
}

ParserNode* Parser::FinishFunctionDefinition(ParserNode* function, ParserNode* body) {
    static_cast<FunctionNode*>(function)->children.InsertLast(body);
    Nest(function, body);
    semantics.ResetActiveFunction();
    // This pops one symbol table frame, so a frame must have been pushed for this function before
    // its definition is finished.
    CloseScope();
    return function;
}

// ---- Declarations. ----

// One declaration statement: a declaration list of the declared type holding
// the symbol, or with an initializer the "=" node.
ParserNode* Parser::StartDeclarationList(const Type& type, ParserNode* first) {
    // Sequence nodes carry no type of their own, so the declared type is stored on the list for
    // later names to copy.
    AggregateNode* list = node_list.CreateSequenceNode(OP_DECLARATION_LIST);
    list->type = type;
    list->children.InsertLast(first);
    Nest(list, first);
    return list;
}

ParserNode* Parser::Declare(const ParserType& type, const Token& name) {
    Type declared = GetTypeFromParserType(type);
    return StartDeclarationList(declared,
                                semantics.DeclareVariable(declared, name.text, name.location, nullptr, name.location));
}

ParserNode* Parser::Declare(const ParserType& type, const Token& name, const Token& equal, ParserNode* initializer) {
    Type declared = GetTypeFromParserType(type);
    ParserNode* variable = semantics.DeclareVariable(declared, name.text, name.location, initializer, equal.location);
    // The variable's depth takes in its initializer before the list is built on it.
    Nest(variable, initializer);
    return StartDeclarationList(declared, variable);
}

ParserNode* Parser::DeclareArray(const ParserType& type, const Token& name, int size) {
    // A missing size and a size of 0 are reported here. A refused size was already reported by
    // ReadArraySize.
    if (size == kNoArraySize)
        ReportError(name.location, "array size is required when the initializer list is omitted.");
    if (size == 0) ReportError(name.location, "array size must be larger than 0.");
    // Refused where it stands; declared as no array, as a size of 0 is.
    if (size == kRefusedArraySize) size = 0;
    ParserType sized = type;
    sized.array_size = size;
    return Declare(sized, name);
}

ParserNode* Parser::DeclareArray(const ParserType& type, const Token& name, int size, const Token& equal,
                                 ParserNode* list) {
    ParserType sized = type;
    // Refused where it stands; the list gives the size, as with none written.
    sized.array_size = size == kRefusedArraySize ? kNoArraySize : size;
    Type declared = GetTypeFromParserType(sized);
    // A refused size is reported; the variable is declared all the same.
    semantics.ParseArrayDeclaration(declared, static_cast<AggregateNode*>(list), name.location);
    ParserNode* variable = semantics.DeclareVariable(declared, name.text, name.location, list, equal.location);
    Nest(variable, list);
    return StartDeclarationList(declared, variable);
}

// A name after a comma takes the list's type but is never an array: the
// grammar has no array form there, and "float a[2], b;" makes b a float.
static Type TypeOfFurtherName(const AggregateNode* declarations) {
    // The const flag is dropped as well, so later names in the list are not constant.
    Type type = declarations->type;
    type.array_size = 0;
    type.constant = false;
    return type;
}

ParserNode* Parser::ContinueDeclaration(ParserNode* list, const Token& name) {
    AggregateNode* declarations = static_cast<AggregateNode*>(list);
    ParserNode* variable =
        semantics.DeclareVariable(TypeOfFurtherName(declarations), name.text, name.location, nullptr, name.location);
    declarations->children.InsertLast(variable);
    Nest(list, variable);
    return list;
}

ParserNode* Parser::ContinueDeclaration(ParserNode* list, const Token& name, const Token& equal,
                                        ParserNode* initializer) {
    AggregateNode* declarations = static_cast<AggregateNode*>(list);
    ParserNode* variable =
        semantics.DeclareVariable(TypeOfFurtherName(declarations), name.text, name.location, initializer, equal.location);
    Nest(variable, initializer);
    declarations->children.InsertLast(variable);
    Nest(list, variable);
    return list;
}

static ParserType MakeParserType(BasicType basic, Operator constructor, int vector, int matrix,
                                 TextureKind kind) {
    ParserType type;
    type.basic_type = basic;
    type.constructor = constructor;
    type.texture_kind = kind;
    type.array_size = 0;
    type.vector_size = vector;
    type.matrix_size = matrix;
    type.qualifier = 0;
    return type;
}

// Scalars get a vector size of 1, vectors 2 to 4, matrices and textures 0; only matrices get a
// matrix size. Any other word gives void with no constructor.
ParserType Parser::TypeOfWord(const Token& word) {
    switch (word.type) {
        case Token::TK_FLOAT: return MakeParserType(TYPE_FLOAT, OP_CONSTRUCT_FLOAT, 1, 0, TEXTURE_NONE);
        case Token::TK_INT: return MakeParserType(TYPE_INT, OP_CONSTRUCT_INT, 1, 0, TEXTURE_NONE);
        case Token::TK_BOOL: return MakeParserType(TYPE_BOOL, OP_CONSTRUCT_BOOL, 1, 0, TEXTURE_NONE);
        case Token::TK_FLOAT2: return MakeParserType(TYPE_FLOAT, OP_CONSTRUCT_FLOAT2, 2, 0, TEXTURE_NONE);
        case Token::TK_FLOAT3: return MakeParserType(TYPE_FLOAT, OP_CONSTRUCT_FLOAT3, 3, 0, TEXTURE_NONE);
        case Token::TK_FLOAT4: return MakeParserType(TYPE_FLOAT, OP_CONSTRUCT_FLOAT4, 4, 0, TEXTURE_NONE);
        case Token::TK_INT2: return MakeParserType(TYPE_INT, OP_CONSTRUCT_INT2, 2, 0, TEXTURE_NONE);
        case Token::TK_INT3: return MakeParserType(TYPE_INT, OP_CONSTRUCT_INT3, 3, 0, TEXTURE_NONE);
        case Token::TK_INT4: return MakeParserType(TYPE_INT, OP_CONSTRUCT_INT4, 4, 0, TEXTURE_NONE);
        case Token::TK_FLOAT2X2: return MakeParserType(TYPE_FLOAT, OP_CONSTRUCT_FLOAT2X2, 0, 2, TEXTURE_NONE);
        case Token::TK_FLOAT3X3: return MakeParserType(TYPE_FLOAT, OP_CONSTRUCT_FLOAT3X3, 0, 3, TEXTURE_NONE);
        case Token::TK_FLOAT4X4: return MakeParserType(TYPE_FLOAT, OP_CONSTRUCT_FLOAT4X4, 0, 4, TEXTURE_NONE);
        case Token::TK_TEXTURE2D: return MakeParserType(TYPE_TEXTURE, OP_NO_CONSTRUCTOR, 0, 0, TEXTURE_2D);
        case Token::TK_TEXTURE3D: return MakeParserType(TYPE_TEXTURE, OP_NO_CONSTRUCTOR, 0, 0, TEXTURE_3D);
        case Token::TK_TEXTURECUBE: return MakeParserType(TYPE_TEXTURE, OP_NO_CONSTRUCTOR, 0, 0, TEXTURE_CUBE);
        default: return MakeParserType(TYPE_VOID, OP_NO_CONSTRUCTOR, 1, 0, TEXTURE_NONE);
    }
}

ParserType Parser::QualifyType(const ParserType& qualifier, const ParserType& type) {
    ParserType qualified = type;
    // The qualifier replaces the type's existing one, whereas QualifyParameter combines bits.
    qualified.qualifier = qualifier.qualifier;
    return qualified;
}

ParserType Parser::ConstQualifier() {
    ParserType qualifier = NoQualifier();
    qualifier.qualifier = QUALIFIER_CONST;
    return qualifier;
}

// TYPE_NONE with no constructor or sizes, used where only the qualifier matters.
ParserType Parser::NoQualifier() {
    return MakeParserType(TYPE_NONE, OP_NO_CONSTRUCTOR, 0, 0, TEXTURE_NONE);
}

// The leading decimal digits of the token: "010" is 10, and "0x8" is 0
// because only its "0" is read. The literal itself must fit 32 bits as the
// code reads it, or it is refused here. A size beyond the int range is no
// size larger than 0: 2147483648 to 4294967295, whose 32 bits are negative,
// and a size with a leading 0 whose digits, read as decimal, pass them
// (037777777777 is 37777777777) are handed on as 0, never as a size nobody
// wrote nor as -1, which is "no size given".
int Parser::ReadArraySize(const Token& number) {
    if (!ReadIntLiteral(number.text).FitsIn32Bits()) {
        ReportError(number.location, kIntLiteralPast32Bits, number.text);
        return kRefusedArraySize;
    }
    long long size = 0;
    for (const char* c = number.text; *c >= '0' && *c <= '9'; ++c) {
        size = size * 10 + (*c - '0');
        // The check comes after every digit, so size stays small enough for a long long.
        // "2147483648" passes INT_MAX on its last digit and gives 0.
        if (size > INT_MAX) return 0;
    }
    return static_cast<int>(size);
}

// ---- Lists and statements. ----

ParserNode* Parser::StartList(ParserNode* item) {
    AggregateNode* list = node_list.CreateSequenceNode(OP_LIST);
    list->children.InsertLast(item);
    Nest(list, item);
    return list;
}

ParserNode* Parser::AppendToList(ParserNode* list, ParserNode* item) {
    static_cast<AggregateNode*>(list)->children.InsertLast(item);
    Nest(list, item);
    return list;
}

ParserNode* Parser::StartStatementList(ParserNode* statement) {
    AggregateNode* list = node_list.CreateSequenceNode(OP_LIST);
    // Starting through the append path lets a null first statement leave an empty list.
    return AppendToStatementList(list, statement);
}

ParserNode* Parser::AppendToStatementList(ParserNode* list, ParserNode* statement) {
    // Empty statements and empty braces leave no node.
    if (statement) static_cast<AggregateNode*>(list)->children.InsertLast(statement);
    // A null statement adds nothing, and Nest ignores a null child.
    Nest(list, statement);
    return list;
}

ParserNode* Parser::MarkScoped(ParserNode* list) {
    // The scoped flag marks a list written in braces; MakeEmptyBlock uses it so that "{}" still
    // yields a scoped node.
    static_cast<AggregateNode*>(list)->scoped = true;
    return list;
}

ParserNode* Parser::MakeEmptyBlock() {
    return MarkScoped(node_list.CreateSequenceNode(OP_LIST));
}

static bool IsFunctionPrototype(const ParserNode* node) {
    return node && node->node_type == ParserNode::FUNCTION_DEFINITION_NODE;
}

ParserNode* Parser::MakeDeclarationStatement(ParserNode* declaration) {
    // A prototype inside a block is reported and replaced by null, so nothing enters the statement
    // list.
    if (!IsFunctionPrototype(declaration)) return declaration;
    ReportError(declaration->location, "local function declarations are not allowed.");
    return nullptr;
}

ParserNode* Parser::DropPrototype(ParserNode* declaration) {
    // A prototype lives on in the function table, not in the tree.
    return IsFunctionPrototype(declaration) ? nullptr : declaration;
}

ParserNodePair Parser::MakePair(ParserNode* first, ParserNode* second) {
    ParserNodePair pair;
    pair.then_branch = first;
    pair.else_branch = second;
    return pair;
}

ParserNode* Parser::CheckCondition(ParserNode* condition) {
    // This only reports; the condition comes back unchanged.
    semantics.CheckForBooleanExpression(condition);
    return condition;
}

ParserNode* Parser::MakeSelection(ParserNode* condition, const ParserNodePair& branches) {
    semantics.CheckForBooleanExpression(condition);
    SelectionNode* selection = node_list.CreateSelectionNode(condition, branches);
    Nest(selection, condition);
    // Depth is taken from the branches as stored by the selection node.
    Nest(selection, selection->then_branch);
    Nest(selection, selection->else_branch);
    return selection;
}

ParserNode* Parser::NestLoop(IterationNode* loop) {
    Nest(loop, loop->initializer);
    Nest(loop, loop->condition);
    Nest(loop, loop->increment);
    Nest(loop, loop->body);
    return loop;
}

ParserNode* Parser::MakeWhile(ParserNode* condition, ParserNode* body) {
    semantics.CheckForBooleanExpression(condition);
    return NestLoop(node_list.CreateIterationNode(IterationNode::WHILE, nullptr, condition, nullptr, body));
}

ParserNode* Parser::MakeDoWhile(ParserNode* body, ParserNode* condition) {
    semantics.CheckForBooleanExpression(condition);
    return NestLoop(node_list.CreateIterationNode(IterationNode::DO_WHILE, nullptr, condition, nullptr, body));
}

ParserNode* Parser::MakeFor(ParserNode* initializer, const ParserNodePair& condition_and_increment,
                            ParserNode* body) {
    // The pair is reused here: then_branch holds the loop condition and else_branch the increment.
    return NestLoop(node_list.CreateIterationNode(IterationNode::FOR, initializer, condition_and_increment.then_branch,
                                                  condition_and_increment.else_branch, body));
}

ParserNode* Parser::MakeJump(Operator op, const Token& keyword, ParserNode* operand) {
    return node_list.CreateJumpNode(op, operand, keyword.location);
}

ParserNode* Parser::MakeReturn(const Token& keyword, ParserNode* value) {
    JumpNode* jump = node_list.CreateJumpNode(OP_RETURN, value, keyword.location);
    Nest(jump, value);
    // The return is checked after its depth is set, against the function made active by
    // BeginFunctionDefinition.
    semantics.ValidateReturn(jump);
    return jump;
}

ParserNode* Parser::MakeDiscard(const Token& keyword) {
    // Discard outside a pixel shader is reported, and the jump node is still made.
    semantics.CheckForShaderType(PIXEL_SHADER, keyword.location);
    return node_list.CreateJumpNode(OP_DISCARD, nullptr, keyword.location);
}

void Parser::OpenScope() {
    semantics.PushSymbolTableFrame();
}

void Parser::CloseScope() {
    semantics.PopSymbolTableFrame();
}

ParserNode* Parser::AddExternalDeclaration(ParserNode* declaration) {
    // Root is made at the first external declaration, even a null one from a dropped prototype, so
    // a source made only of prototypes still ends with an empty root list.
    if (!root) root = node_list.CreateSequenceNode(OP_LIST);
    if (declaration) root->children.InsertLast(declaration);
    Nest(root, declaration);
    return root;
}

}  // namespace ShaderTool
