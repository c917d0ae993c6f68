// Base of the target translators: walks a checked ZKSL tree and writes
// C-like text that the HLSL family takes as it is and the GLSL family
// adjusts through the virtual hooks below.
//
// A target translator derives from Translator, fills `function_map` in its
// constructor, sets `bitwise_operators_supported` when the target has the
// integer bit operations, and overrides the hooks where its text differs.
// It keeps the order of the virtual operations and appends its own after
// them.
#pragma once

#include "engine/base/narray.h"
#include "engine/base/nmap.h"
#include "engine/base/nstring.h"
#include "shadertool/frontend/name_index.h"
#include "shadertool/frontend/text_buffer.h"
#include "shadertool/translate/frontend.h"

namespace ShaderTool {

// The calls a text makes where the source calls no function of that name:
// an operator, or a built-in the dialect has not, written as a call of
// another function. Each dialect names the function it calls for each in a
// table of this order (null where it writes none).
enum SubstitutedCall : int {
    CALL_FOR_REMAINDER,       // "%" and "%=" where the dialect reserves "%"
    CALL_FOR_SATURATE,        // saturate() where the dialect has none
    CALL_FOR_MATRIX_PRODUCT,  // "*" and "*=" with a matrix
    CALL_FOR_EQUAL,           // "==" of vectors or matrices, true when all components are
    CALL_FOR_NOT_EQUAL,       // "!=" of vectors or matrices, true when any component is
    SUBSTITUTED_CALL_COUNT
};

class Translator {
public:
    explicit Translator(Log& log);
    virtual ~Translator();

    // Empties every text and returns to the state after construction.
    virtual void Reset();
    // The target's spelling of a built-in function or constructor call.
    virtual nString GetBuiltInFunctionName(const FunctionNode* call);
    virtual nString GetTypeName(const Type& type) const;
    // Runs after the tree and the declarations are written, before the
    // sections are joined.
    virtual void PostProcess();
    // Runs before the tree is walked; targets collect what they need.
    virtual void PreprocessShaderInfo(const ShaderInfo& info);
    virtual void ProcessArrayInitializerList(const OperatorNode* node);
    virtual void ProcessFunctionCallNode(const FunctionNode* node);
    virtual void ProcessFunctionDefinitionNode(const FunctionNode* node);
    virtual void ProcessIterationNode(const IterationNode* node);
    virtual void ProcessJumpNode(const JumpNode* node);
    virtual void ProcessLiteralNode(const LiteralNode* node);
    virtual void ProcessOperatorNode(const OperatorNode* node);
    virtual void ProcessSelectionNode(const SelectionNode* node);
    // Writes the declarations made from the Shader XML (into `header`).
    virtual void ProcessShaderInfoDeclarations(const ShaderInfo& info);
    virtual void ProcessSymbolNode(const SymbolNode* node);
    virtual void ProcessForLoop(const IterationNode* node);
    virtual void ProcessVariableSequence(const AggregateNode* node);
    virtual void ProcessVariableArraySequence(const AggregateNode* node);
    virtual void ProcessWhileLoop(const IterationNode* node);
    // Whether the target writes a binary operator as "left op right", as
    // the base does; false where it writes something before the left
    // operand (a function around both). A chain of such operators is written
    // in a loop rather than by recursion, however long it is.
    virtual bool WritesOperatorBetweenOperands(const OperatorNode* node) const;
    // Logs what the target does not support of an operator it has written.
    virtual void CheckOperatorSupport(const OperatorNode* node);
    // Runs before the tree is walked, with its root.
    virtual void PreprocessTree(const AggregateNode* root);
    // Whether the target writes the statement as several statements (through
    // ProcessSplitStatement); none in the base. A branch or loop body that
    // is split is put in braces.
    virtual bool SplitsStatement(const ParserNode* statement) const;
    // Writes a statement that SplitsStatement names: its first line's
    // indentation is written, and its last line ends without a line break.
    virtual void ProcessSplitStatement(const ParserNode* statement);

    // Translates one stage's tree. On success the whole text is `body`
    // (GetOutput); after an error the sections stay unassembled and the
    // result is false.
    bool Translate(const ShaderInfo& info, ShaderTarget target, int level, ShaderType type,
                   const AggregateNode* root);

    // Walks a root node: a declaration list or a statement sequence.
    void ProcessRoot(const AggregateNode* root);
    // Joins header, helpers, globals, prototypes and body into `body`.
    void PrependGlobalDeclarations();

    const TextBuffer& GetOutput() const { return body; }
    bool Succeeded() const { return succeeded; }
    // Whether the target has the integer bit operations: where it has not,
    // each bit-wise operator is refused (CheckOperatorSupport).
    bool SupportsBitwiseOperators() const { return bitwise_operators_supported; }
    void SetTranslationParameters(int level_mask, ShaderTarget new_target, ShaderType type, unsigned int new_version);

    // The names of the functions this target's texts may call, each once,
    // as the translator writes them (the built-in table through
    // GetBuiltInFunctionName, then the substituted calls); helper functions,
    // whose names all begin with kHelperFunctionPrefix, are not listed.
    const nArray<nString>& GetCalledNames();
    // Whether the texts call the function for something the source calls by
    // another name or writes as an operator (mix for lerp, mul for "*").
    bool IsSubstitutedCallName(const char* name);
    // The function the dialect calls for the construct; null for none.
    const char* GetSubstitutedCallName(SubstitutedCall which) const {
        return substituted_calls ? substituted_calls[which] : nullptr;
    }
    // Whether the dialect's text writes a call for this overload of a
    // built-in: false where it refuses it or writes a method of a texture
    // object.
    virtual bool WritesCallOf(const FunctionNode* overload) const;

    static bool IsBitwiseOperator(Operator op);
    // Whether evaluating the expression changes a variable: it holds an
    // assignment, an increment or a decrement, or calls a user function.
    static bool HasSideEffects(const ParserNode* node);
    static bool IsSamplerFunctionOperator(Operator op);
    static const char* GetTextureTypeNameSuffix(const Type& type);

protected:
    void ProcessParserNode(const ParserNode* node);
    void ProcessSequence(const AggregateNode* sequence, bool braces);
    void ProcessStatement(const ParserNode* node, bool indent, bool newline);
    void ProcessAggregateNode(const AggregateNode* node);
    void ProcessAggregateNodeOrStatement(const ParserNode* node, bool indent);
    void AppendIndentation();
    void LogError(const nString& message);
    // Logs the message as "file(line:column) error: ...", at the node's
    // place in the source.
    void LogErrorAt(const ParserNode* node, const nString& message);
    // Logs the message the first time `what` is refused in a translation;
    // the At form at the node's place.
    void LogErrorOnce(const nString& what, const nString& message);
    void LogErrorOnceAt(const nString& what, const ParserNode* node, const nString& message);

    // --- Names -----------------------------------------------------------------
    // Every name of the source is checked once, where it is declared: a
    // name the target's text cannot take (reserved_names.h) is refused at
    // its declaration, and so is a user function that would overload a
    // built-in of the dialect or take over a call the text makes. A
    // variable of the name of a function that the text calls in the
    // variable's scope is refused at that call: the target's compiler,
    // unlike ZKSL, takes such a name for the variable. What the translator
    // knows of a name stands in one table, looked up once per declaration.
    enum NameKind : unsigned {
        NAME_RESERVED = 1u << 0,    // a word of the target's row of reserved names
        NAME_CALLED = 1u << 1,      // the texts may call a function of the name
        NAME_SUBSTITUTED = 1u << 2, // ... for what the source calls otherwise or writes as an operator
        // A built-in function of the dialect that a user function may not
        // take the name of.
        NAME_BUILT_IN = 1u << 3,
        // A built-in function that gives the type of its first parameter: a
        // user function may take its name with that result type only.
        NAME_TYPE_KEEPING = 1u << 4,
        // A built-in function that stands in the global scope, where no
        // global variable may take its name.
        NAME_GLOBAL_BUILT_IN = 1u << 5,
        // A type's name as the text writes it in a constructor or a
        // conversion.
        NAME_TYPE = 1u << 6,
    };
    // Adds what the dialect knows beyond the reserved words and the calls
    // (NAME_BUILT_IN and the like); nothing here.
    virtual void AddDialectNames();
    // Names of a table of literals, which the translator does not copy.
    void AddNames(const char* const* names, int count, unsigned bits);
    unsigned NameBits(const char* name) const { return names.Of(name); }

    // Refuses, once per name, a declared name the target cannot take, and
    // gives what is known of the name.
    unsigned CheckDeclaredName(const SymbolNode* symbol);
    // Whether a user function is refused as one that would overload a
    // built-in function of the dialect, or take over a call the text makes;
    // here, a function named like a substituted call.
    virtual bool IsReservedFunctionName(const FunctionNode* function, unsigned bits);
    // Refuses the names of a function definition or prototype that the
    // target cannot take: the function's and its parameters'.
    void CheckFunctionNames(const FunctionNode* node);
    // Writes an expression that stands as a statement, or as a for loop's
    // initializer, without its ";". Where a statement that begins with a
    // type's name reads as a declaration, a text that begins with a
    // constructor or a conversion ("float(i++) > 0.5") goes in parentheses.
    void WriteStatementExpression(const ParserNode* expression);
    // A declaration whose first name is an array with an initializer list.
    static bool IsInitializedArrayDeclaration(const ParserNode* node);
    // Writes one item of a declaration list, checking the name it declares.
    void ProcessDeclarator(const ParserNode* item);
    // The variable is visible from here in the text until the scope open
    // now closes. Where the dialect's scope of a variable takes in its own
    // initializer, the declaration enters it before the initializer.
    void EnterTextScope(const SymbolNode* variable);
    void EnterTextScope(const char* name, unsigned bits);
    int OpenTextScope() const { return text_scope.Count(); }
    void CloseTextScope(int mark);
    // Writes "name(" for a call the text makes, refusing it where a variable
    // of that name hides the function: every call name goes through here.
    void WriteCall(const char* name, const ParserNode* call);
    void WriteSubstitutedCall(SubstitutedCall which, const ParserNode* call);
    // Whether a variable's scope begins at its name, so that its own
    // initializer sees it (C's rule, which HLSL keeps), rather than after its
    // initializer (GLSL's).
    bool declaration_scope_takes_initializer = false;
    // Whether the dialect's readers take a statement that begins with a
    // type's name for a declaration, as HLSL's do, where GLSL's grammar
    // reads a type's name before "(" as a constructor.
    bool type_begins_declaration = false;
    // The dialect's function for each SubstitutedCall.
    const char* const* substituted_calls = nullptr;
    nString GetTypeString(const Type& type) const;
    void SetActiveSource(const ParserNode* node);

    // Writes a prefix operator and its operand, with a blank between them
    // when the two would otherwise read as one token ("- -x", not "--x").
    void WritePrefixOperator(const char* symbol, const ParserNode* operand);
    void Write(const char* text) { output->Append(text); }

    // A compound assignment whose rewrite would name its left operand twice
    // ("v = mul(v, m)"), for a left operand with side effects: the operand
    // goes once, as the inout parameter of a helper function that does the
    // rewritten assignment and returns the new value. `operation` names the
    // helper ("_assign_mul_float4_float4x4"), which is written once per text.
    void WriteCompoundAssignmentThroughHelper(const OperatorNode* node, const char* operation);

    // Writes `node`, wherever it is written from now on, as `name` (a
    // temporary that holds its value), or as the node `substitute`; the
    // replacements made after a count end when `replaced_nodes.count` is
    // set back to it. The latest replacement of a node holds.
    struct NodeReplacement {
        const ParserNode* node;
        nString name;
        const ParserNode* substitute;
    };
    void ReplaceNode(const ParserNode* node, const nString& name, const ParserNode* substitute = nullptr);
    const NodeReplacement* FindReplacement(const ParserNode* node) const;
    // Writes the node's replacement, if it has one.
    bool WriteReplacement(const ParserNode* node);
    nArray<NodeReplacement> replaced_nodes;

    // In a pixel shader, refuses a read of the input that is the vertex
    // stage's POSITION output where the target hands the pixel stage nothing
    // under it; `select` is the member selection from input.
    void CheckPixelPositionRead(const OperatorNode* select);

    // The text being written: body, or globals for a declaration outside
    // any function. Both grow by doubling, as the text of one long
    // expression is written a few characters at a time.
    TextBuffer* output;
    nMap<const char*> function_map;
    TextBuffer header;  // the declarations made from the Shader XML
    TextBuffer helpers;  // the helper functions the body calls
    nArray<nString> helper_names;
    Log& log;
    int indentation;
    int level;
    ShaderTarget target;
    ShaderType shader_type;
    unsigned int version;
    bool bitwise_operators_supported;
    bool inside_function;
    nString prototypes;
    TextBuffer globals;
    TextBuffer body;
    bool succeeded;
    nArray<nString> refused;
    // The names of the user functions of the tree being translated, which
    // every declaration asks about.
    NameSet user_functions;
    // Whether the pixel stage's input of the POSITION output holds anything
    // (the pixel's window position) on this target.
    bool pixel_position_passed;
    // In a pixel shader, the vertex output of semantic POSITION, or null.
    const ShaderVertexOutputVariable* pixel_position_input;
    // Whether a global's initializer calls a user function, which the
    // prototypes must then precede.
    bool globals_call_user_functions = false;

    // The parser bounds the nesting of its trees, and chains of one operator
    // level are written in a loop; a chain whose links are written as
    // functions (mul() in HLSL, mod() in GLSL 1.20) still recurses, and the
    // walk stops there rather than overflow the stack.
    static const int kMaximumNodeDepth = 1000;

private:
    int node_depth = 0;
    // The innermost node being walked that has a place in the source, which
    // the nesting error names.
    const ParserNode* located_node = nullptr;

    // What the translator knows of names, built once for its target
    // (KnowNames); the called names in the order they were found.
    NameFlags names;
    nArray<nString> called_names;
    int names_target = -1;
    void KnowNames();
    // The variables visible in the text at the point being written whose
    // names a call may meet: named like a function the text may call or a
    // function of the file. Globals stand first; a helper function sees
    // none (text_scope_base).
    NameStack text_scope;
    int text_scope_globals = 0;
    int text_scope_base = 0;
    bool IsUserFunctionName(const char* name) const;
    // Before the walk: the user functions, and the globals, which the text
    // declares ahead of every function.
    void CollectFileNames(const AggregateNode* root);
    void CheckGlobalName(const SymbolNode* symbol, unsigned bits);
    void ProcessNodeOfItsType(const ParserNode* node);
    void LogNestingError();
    // Writes a binary operator and the chain of same-level operators on its
    // left, innermost first.
    void WriteOperatorChain(const OperatorNode* node);
    // The chains being written, outermost node of each first; chains nest
    // through right operands, so this is used as a stack.
    nArray<const OperatorNode*> chain_nodes;

    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;
    bool NeedsBlankLineBetween(const ParserNode* previous, const ParserNode* next) const;
};

}  // namespace ShaderTool
