// The semantic checks on small hand-built trees: each case builds the nodes
// the grammar would, calls the check the grammar calls, and compares the
// resulting types, rewritten operands and log lines.
#include <gtest/gtest.h>

#include <string>

#include "shadertool/frontend/semantics.h"

using namespace ShaderTool;

namespace {

// Tables name types by short names such as "f3x3"; Name turns a type back into its full name, such
// as "float3x3", for comparison.
Type T(const char* short_name) { return GetTypeFromShortName(short_name); }

Type Const(Type type) {
    type.qualifier |= QUALIFIER_CONST;
    return type;
}

// Copies the name into a std::string so that EXPECT_EQ compares text rather than pointers.
std::string Name(const Type& type) { return GetTypeName(type, false).c_str(); }

// The caller must pass a node that carries a type, such as a symbol, literal, operator or call
// node; the cast is not checked.
const Type& TypeOf(const ParserNode* node) { return static_cast<const TypedNode*>(node)->type; }

// Locations print their second field first, so {3,2} prints as (2:3), and {4,7} further down
// prints as (7:4). Each helper below places its node here, so At() can build the one expected
// message.
const SourceLocation kAt = {3, 2};  // messages read "(2:3)"

// Each test owns a log, a node list and a Semantics built over both. Semantics is declared after
// them, so both already exist when its constructor receives them.
class SemanticsTest : public ::testing::Test {
protected:
    void SetUp() override { Begin(VERTEX_SHADER); }

    // Destroys every node made so far, so a pointer kept from an earlier case must not be used
    // after this. It then empties the log and resets Semantics before initializing it for the
    // stage. Loops call this per case so that symbols, functions and messages from one case never
    // reach the next.
    void Begin(ShaderType type) {
        nodes.DestroyAll();
        log.Clear();
        semantics.Reset();
        semantics.Initialize(type);
    }

    // Enters the symbol into the current frame of the symbol table. Within one Begin each name may
    // be used once: a second use logs "already has a declaration". For that reason the larger
    // tables give every variable its own name.
    SymbolNode* Variable(const char* name, const Type& type) {
        SymbolNode* symbol = nodes.CreateSymbolNode(type, name);
        semantics.AddSymbol(symbol);
        return symbol;
    }
    // The literal keeps its text as written; an implicit conversion may later rewrite that text
    // and type in place.
    LiteralNode* Int(const char* text) { return nodes.CreateLiteralNode(TYPE_INT, text, kAt); }
    LiteralNode* Float(const char* text) { return nodes.CreateLiteralNode(TYPE_FLOAT, text, kAt); }
    LiteralNode* Bool() { return nodes.CreateLiteralNode(TYPE_BOOL, "true", kAt); }

    // Follows the grammar: the operator node is created untyped, and the semantic check types it
    // and stores the operands. A check may store operands other than those passed in, such as a
    // conversion call in place of an int operand, or the placeholder on failure. Pass a null right
    // operand for unary operators.
    OperatorNode* Apply(Operator op, ParserNode* left, ParserNode* right = nullptr) {
        OperatorNode* node = nodes.CreateOperatorNode(op, kAt);
        semantics.EvaluateGeneralOperationAndSetOperands(node, left, right);
        return node;
    }
    // The member is passed as text. On success, the right operand becomes a symbol node carrying
    // that name. On failure, both operands become semantics.placeholder (see 479–480).
    OperatorNode* Select(ParserNode* left, const char* member) {
        OperatorNode* node = nodes.CreateOperatorNode(OP_SELECT, kAt);
        semantics.EvaluateMemberOperationAndSetOperands(node, left, member);
        return node;
    }
    OperatorNode* Subscript(ParserNode* array, ParserNode* index) {
        OperatorNode* node = nodes.CreateOperatorNode(OP_SUBSCRIPT, kAt);
        semantics.EvaluateSubscriptOperationAndSetOperands(node, array, index);
        return node;
    }
    // Built by hand, with no semantic call: the inner node becomes the left operand and its type
    // is copied unchanged, so the inner node must already be typed.
    OperatorNode* Parenthesized(ParserNode* inner) {
        OperatorNode* node = nodes.CreateOperatorNode(OP_PARENTHESES, kAt);
        node->left = inner;
        node->type = static_cast<TypedNode*>(inner)->type;
        return node;
    }
    // The argument aggregate sits at children[0] of every function node. EvaluateFunctionCall
    // looks the name up among the built-ins and the user functions, then sets op, type and
    // built_in on the call.
    FunctionNode* Call(const char* name, std::initializer_list<ParserNode*> arguments) {
        FunctionNode* call = nodes.CreateFunctionNode(ParserNode::FUNCTION_CALL_NODE, name, kAt);
        for (ParserNode* argument : arguments) Arguments(call)->children.InsertLast(argument);
        semantics.EvaluateFunctionCall(call);
        return call;
    }
    // Constructor calls arrive already marked as built-in, with their op and result type set and
    // the full type name as their name. EvaluateFunctionCall then only matches the arguments
    // against that constructor's overloads.
    FunctionNode* Construct(Operator id, const Type& type, std::initializer_list<ParserNode*> arguments) {
        FunctionNode* call =
            nodes.CreateFunctionNode(ParserNode::FUNCTION_CALL_NODE, GetTypeName(type, false).c_str(), kAt);
        call->type = type;
        call->op = id;
        call->built_in = true;
        for (ParserNode* argument : arguments) Arguments(call)->children.InsertLast(argument);
        semantics.EvaluateFunctionCall(call);
        return call;
    }
    // Makes a definition node with the parameters in its argument aggregate. Nothing is entered
    // into any table here; AddFunction or SetFunctionActive does that.
    FunctionNode* Function(const char* name, const Type& result, std::initializer_list<SymbolNode*> parameters,
                           SourceLocation at = kAt) {
        FunctionNode* function = nodes.CreateFunctionNode(ParserNode::FUNCTION_DEFINITION_NODE, name, at);
        function->type = result;
        for (SymbolNode* parameter : parameters) Arguments(function)->children.InsertLast(parameter);
        return function;
    }
    // Unlike Variable, this does not enter the symbol, so one name can be given to several
    // parameters.
    SymbolNode* Parameter(const char* name, const Type& type) { return nodes.CreateSymbolNode(type, name); }
    static AggregateNode* Arguments(FunctionNode* call) { return static_cast<AggregateNode*>(call->children[0]); }

    // The log collects every message since the last Clear, so cases that share a Begin clear it
    // first.
    std::string Log() const { return log.GetText(); }
    // The single message expected at kAt.
    static std::string At(const std::string& message) { return "(2:3) error: " + message + "\n"; }

    ShaderTool::Log log;
    NodeList nodes;
    Semantics semantics{log, nodes};
};

// --- Operators ---------------------------------------------------------------------

TEST_F(SemanticsTest, OperatorsTakeTheFirstRowThatAcceptsTheOperands) {
    // Each row applies one operator to variables "a" and "b" of the given types. Begin runs per
    // row, so those two names can be used again.
    struct Case {
        Operator op;
        const char* left;
        const char* right;  // null for unary operators
        const char* result;  // "" when no row matches
    };
    // The rows show which operand shapes are accepted. A vector times a matrix gives the vector
    // type: float3 * float3x3 is float3, while float3x3 * float3 finds no row. A scalar combines
    // with a matrix under *, + and -, but not under /. Mixed int and float vectors give the float
    // type.
    const Case cases[] = {
        {OP_MULTIPLY, "f3", "f3x3", "float3"},
        {OP_MULTIPLY, "f3x3", "f3", ""},
        {OP_MULTIPLY, "f", "f2x2", "float2x2"},
        {OP_ADD, "f", "f2x2", "float2x2"},
        {OP_SUBTRACT, "f", "f2x2", "float2x2"},
        {OP_DIVIDE, "f", "f2x2", ""},
        {OP_ADD, "i", "i3", "int3"},
        {OP_ADD, "i3", "f3", "float3"},  // the int vector is read as float3
        {OP_NEGATE, "f", nullptr, "float"},
        {OP_UNARY_PLUS, "f", nullptr, ""},
        {OP_UNARY_PLUS, "i2", nullptr, "int2"},
        {OP_EQUAL, "b", "b", "bool"},
        {OP_NOT_EQUAL, "f4x4", "f4x4", "bool"},
        {OP_LESS, "i2", "i2", ""},
        {OP_GREATER_EQUAL, "i", "f", "bool"},
        {OP_MODULO, "f", "f", ""},
        {OP_MODULO, "i3", "i", "int3"},
        {OP_LEFT_SHIFT, "i2", "i2", "int2"},
        {OP_BITWISE_AND, "f", "f", ""},
        {OP_LOGICAL_AND, "i", "i", ""},
        {OP_LOGICAL_NOT, "b", nullptr, "bool"},
        {OP_CONDITIONAL, "b", "f4", "float4"},
        {OP_ALTERNATIVES, "f2", "f2", "float2"},
    };
    for (const Case& c : cases) {
        Begin(VERTEX_SHADER);
        SymbolNode* left = Variable("a", T(c.left));
        SymbolNode* right = c.right ? Variable("b", T(c.right)) : nullptr;
        OperatorNode* node = Apply(c.op, left, right);
        // Labels a failed expectation with the operator and operand types, for example "* f3x3
        // f3".
        std::string where = std::string(GetOperatorString(c.op)) + " " + c.left + " " + (c.right ? c.right : "");
        // An empty result string marks a row that must fail. It is tested by its first character.
        if (c.result[0]) {
            EXPECT_EQ(Name(node->type), c.result) << where;
            EXPECT_EQ(Log(), "") << where;
        } else {
            // A failed match leaves the node untyped and logs exactly one message, at kAt.
            EXPECT_EQ(node->type.basic_type, TYPE_NONE) << where;
            EXPECT_EQ(Log(), At(std::string("no operator '") + GetOperatorString(c.op) + "' matches the operands."))
                << where;
        }
    }
}

TEST_F(SemanticsTest, IntLiteralIsRewrittenAndOtherIntOperandsAreWrapped) {
    SymbolNode* f = Variable("f", T("f"));
    SymbolNode* i = Variable("i", T("i"));

    struct Case {
        const char* text;
        const char* rewritten;
    };
    // The written value, as C converts a literal, not its 32 bits.
    const Case literals[] = {{"1", "1.000000f"},
                             {"010", "8.000000f"},
                             {"0x10", "16.000000f"},
                             {"7", "7.000000f"},
                             {"0xFFFFFFFF", "4294967296.000000f"},
                             {"4294967295", "4294967296.000000f"},
                             {"0x80000000", "2147483648.000000f"}};
    // Each literal stands to the right of f in f + literal. The same node stays there, and its
    // text is rewritten in %f form with an "f" suffix. "010" is octal and becomes 8.000000f.
    // 0xFFFFFFFF is 4294967295, and a float holds only 24 significant bits, so it rounds to
    // 4294967296; 0x80000000 is 2147483648, a power of two, and stays exact.
    for (const Case& c : literals) {
        LiteralNode* literal = Int(c.text);
        OperatorNode* sum = Apply(OP_ADD, f, literal);
        EXPECT_EQ(sum->right, literal) << "converted in place";
        EXPECT_STREQ(literal->text.c_str(), c.rewritten);
        EXPECT_EQ(literal->type.basic_type, TYPE_FLOAT);
        // The rewritten literal is still a constant, so it can still serve as a const initializer
        // or an index.
        EXPECT_TRUE(literal->type.constant);
        EXPECT_EQ(Name(sum->type), "float");
    }

    // A non-literal int operand cannot be rewritten in place. Instead it is wrapped in a
    // one-argument float(int) call, which takes its place as the operand.
    OperatorNode* sum = Apply(OP_ADD, f, i);
    ASSERT_EQ(sum->right->node_type, ParserNode::FUNCTION_CALL_NODE);
    FunctionNode* cast = static_cast<FunctionNode*>(sum->right);
    EXPECT_EQ(cast->op, OP_CONSTRUCT_FLOAT);
    EXPECT_EQ(Name(cast->type), "float");
    ASSERT_EQ(Arguments(cast)->children.count, 1);
    EXPECT_EQ(Arguments(cast)->children[0], i);

    // A left int operand of an ordinary operator is read as float too.
    OperatorNode* product = Apply(OP_MULTIPLY, i, f);
    // The wrapping applies on the left as well, so int * float gives float.
    EXPECT_EQ(product->left->node_type, ParserNode::FUNCTION_CALL_NODE);
    EXPECT_EQ(Name(product->type), "float");
    EXPECT_EQ(Log(), "");
}

// The target of an assignment is never wrapped, since a conversion call would not be an l-value. A
// float3 target accepts an int3 value through a float3 constructor, but the reverse direction
// finds no row.
TEST_F(SemanticsTest, AssignmentConvertsTheValueButNeverTheTarget) {
    SymbolNode* f = Variable("f", T("f3"));
    SymbolNode* i = Variable("i", T("i3"));
    OperatorNode* assign = Apply(OP_ASSIGN, f, i);
    EXPECT_EQ(assign->left, f);
    EXPECT_EQ(assign->right->node_type, ParserNode::FUNCTION_CALL_NODE);
    EXPECT_EQ(static_cast<FunctionNode*>(assign->right)->op, OP_CONSTRUCT_FLOAT3);
    EXPECT_EQ(Log(), "");

    // Assigning float3 to int3 would narrow, so no row matches and the node stays untyped.
    OperatorNode* back = Apply(OP_ASSIGN, i, f);
    EXPECT_EQ(back->type.basic_type, TYPE_NONE);
    EXPECT_EQ(Log(), At("no operator '=' matches the operands."));

    // Cleared because the log still holds the message checked just above.
    log.Clear();
    // A compound assignment is matched under its own operator, so the message quotes '+=' rather
    // than '='.
    Apply(OP_ASSIGN_ADD, Variable("n", T("i")), Float("1.0"));
    EXPECT_EQ(Log(), At("no operator '+=' matches the operands."));
}

TEST_F(SemanticsTest, ResultTakesArraySizeAndQualifierFromTheLeftAndConstantFromBoth) {
    LiteralNode* one = Int("1");
    LiteralNode* two = Int("2");
    // Both operands are literals, so the sum is constant. Folding 1 + 2 into 3 is not checked
    // here, only the flag.
    OperatorNode* sum = Apply(OP_ADD, one, two);
    EXPECT_TRUE(sum->type.constant);
    SymbolNode* variable = Variable("v", T("i"));
    // One non-constant operand makes the result non-constant.
    EXPECT_FALSE(Apply(OP_ADD, Int("1"), variable)->type.constant);
    OperatorNode* negated = Apply(OP_NEGATE, Int("3"));
    EXPECT_TRUE(negated->type.constant);

    SymbolNode* constant = Variable("c", Const(T("f")));
    // The const qualifier comes from the left operand: a const float times a literal keeps
    // IsConst().
    EXPECT_TRUE(Apply(OP_MULTIPLY, constant, Float("2.0"))->type.IsConst());
    // Arrays are no operands of ordinary operators.
    Type array = T("f");
    // With array_size set, the variable is a three-element array. No row of an ordinary operator
    // accepts it, even though its element type is float.
    array.array_size = 3;
    Apply(OP_ADD, Variable("a", array), Float("1.0"));
    EXPECT_EQ(Log(), At("no operator '+' matches the operands."));
}

// --- L-values ----------------------------------------------------------------------

TEST_F(SemanticsTest, OnlyWritableVariablesCanBeModified) {
    // The input structure gets one read-only member, "position", and the output structure gets one
    // writable member, "color".
    ShaderInfo info;
    ShaderVertexInputVariable position;
    position.id = "position";
    position.type = Const(T("f4"));
    info.vertex_input.InsertLast(position);
    ShaderVertexOutputVariable color;
    color.id = "color";
    color.type = T("f4");
    info.vertex_output.InsertLast(color);

    // Each target is built afresh by `make`; the value is an int or float4.
    enum Target { LITERAL, VARIABLE, CONST_VARIABLE, INPUT_MEMBER, OUTPUT_MEMBER, OUTPUT, SWIZZLE, REPEATED_SWIZZLE,
                  // Each enumerator names one way of building the target expression inside the
                  // loop. The switch below builds it afresh for every case.
                  ELEMENT, PARENTHESES, SUM, CALL, PLACEHOLDER, INT_VARIABLE, CONST_INT, SPECIAL_INPUT };
    struct TargetCase {
        Target target;
        Operator op;
        bool accepted;
    };
    // In each row, `accepted` means the operator must type the node with no message. Otherwise
    // exactly one l-value message is expected.
    const TargetCase cases[] = {
        {LITERAL, OP_POST_INCREMENT, false},       {LITERAL, OP_PRE_DECREMENT, false},
        {INPUT_MEMBER, OP_PRE_INCREMENT, false},   {INPUT_MEMBER, OP_ASSIGN, false},
        {CONST_INT, OP_ASSIGN_AND, false},         {CONST_INT, OP_ASSIGN_OR, false},
        {CONST_INT, OP_ASSIGN_XOR, false},         {CONST_INT, OP_ASSIGN_LEFT_SHIFT, false},
        {CONST_INT, OP_ASSIGN_RIGHT_SHIFT, false}, {CONST_INT, OP_POST_DECREMENT, false},
        {INT_VARIABLE, OP_ASSIGN_AND, true},       {INT_VARIABLE, OP_POST_INCREMENT, true},
        {VARIABLE, OP_ASSIGN, true},               {VARIABLE, OP_ASSIGN_MULTIPLY, true},
        {CONST_VARIABLE, OP_ASSIGN, false},        {OUTPUT_MEMBER, OP_ASSIGN, true},
        {OUTPUT, OP_ASSIGN, false},                {SWIZZLE, OP_ASSIGN, true},
        {REPEATED_SWIZZLE, OP_ASSIGN, false},      {ELEMENT, OP_ASSIGN, true},
        {PARENTHESES, OP_ASSIGN, true},            {SUM, OP_ASSIGN, false},
        {CALL, OP_ASSIGN, false},                  {PLACEHOLDER, OP_ASSIGN, false},
        // What the engine knows of the vertex is read, never written.
        {SPECIAL_INPUT, OP_ASSIGN, false},         {SPECIAL_INPUT, OP_POST_INCREMENT, false},
    };
    // Every case starts from a fresh Begin. input and output exist only inside main (see 772–778),
    // so main is made active before the targets are built.
    for (const TargetCase& c : cases) {
        Begin(VERTEX_SHADER);
        semantics.InitializeStructuresAndVariables(info);
        semantics.SetFunctionActive(Function("main", Type::Void(), {}));
        SymbolNode* vector = Variable("v", T("f4"));
        Type array_type = T("f4");
        array_type.array_size = 2;
        ParserNode* target = nullptr;
        switch (c.target) {
        case LITERAL: target = Int("1"); break;
        case VARIABLE: target = vector; break;
        case CONST_VARIABLE: target = Variable("k", Const(T("f4"))); break;
        // input.position was declared const, so the member selection carries that qualifier and
        // rejects every write.
        case INPUT_MEMBER: target = Select(semantics.GetSymbolNode("input", kAt), "position"); break;
        case OUTPUT_MEMBER: target = Select(semantics.GetSymbolNode("output", kAt), "color"); break;
        // The output structure as a whole is refused (see the OUTPUT row), while its member
        // "color" is accepted.
        case OUTPUT: target = semantics.GetSymbolNode("output", kAt); break;
        case SWIZZLE: target = Select(vector, "wzyx"); break;
        // "xxyz" names x twice. A write through it would store two values into one component, so
        // the case is refused, while the distinct "wzyx" is accepted.
        case REPEATED_SWIZZLE: target = Select(vector, "xxyz"); break;
        case ELEMENT: target = Subscript(Variable("a", array_type), Int("1")); break;
        case PARENTHESES: target = Parenthesized(vector); break;
        case SUM: target = Apply(OP_ADD, vector, Variable("w", T("f4"))); break;
        case CALL: target = Call("normalize", {vector}); break;
        // The placeholder is what failed selections leave behind. It is never a writable target.
        case PLACEHOLDER: target = semantics.placeholder; break;
        case INT_VARIABLE: target = Variable("n", T("i")); break;
        case CONST_INT: target = Variable("n", Const(T("i"))); break;
        // instance_id was not declared in info, yet the selection succeeds; 296 confirms it logs
        // nothing. It is one of the members the input structure carries for every vertex source.
        case SPECIAL_INPUT: target = Select(semantics.GetSymbolNode("input", kAt), "instance_id"); break;
        }
        // Building the target must log nothing, so that any message checked below comes from Apply
        // alone.
        ASSERT_EQ(Log(), "") << "case " << c.target;
        // Relies on every increment and decrement operator lying between these two enumerators of
        // Operator. Such operators take no value.
        bool unary = c.op >= OP_POST_DECREMENT && c.op <= OP_PRE_INCREMENT;
        // Int targets get an int literal and the others a float4 variable. Each accepted case
        // therefore pairs matching types, so a refusal points to the l-value rule rather than to a
        // type mismatch.
        bool int_value = c.target == LITERAL || c.target == INT_VARIABLE || c.target == CONST_INT ||
                         c.target == PLACEHOLDER || c.target == SPECIAL_INPUT;
        ParserNode* value = unary ? nullptr : int_value ? static_cast<ParserNode*>(Int("1"))
                                                        : static_cast<ParserNode*>(Variable("value", T("f4")));
        OperatorNode* node = Apply(c.op, target, value);
        // An accepted case logs nothing and types the node. A refused case logs only the l-value
        // message and leaves the node untyped.
        if (c.accepted) {
            EXPECT_EQ(Log(), "") << "case " << c.target << " op " << c.op;
            EXPECT_NE(node->type.basic_type, TYPE_NONE) << "case " << c.target << " op " << c.op;
        } else {
            EXPECT_EQ(Log(), At("expression must be a modifiable l-value.")) << "case " << c.target << " op " << c.op;
            EXPECT_EQ(node->type.basic_type, TYPE_NONE);
        }
    }
}

TEST_F(SemanticsTest, ReadingARepeatedSwizzleDoesNotLockTheVariable) {
    // The grammar hands out the same symbol node for every use of a name.
    SymbolNode* v = Variable("v", T("f3"));
    // The flag is set on v itself, and v is the node shared by every use of the name.
    OperatorNode* read = Select(v, "xx");
    EXPECT_TRUE(v->flags & ParserNode::FLAG_REPEATED_SWIZZLE);
    Apply(OP_ADD, read, Variable("w", T("f2")));
    // Even with the flag on the shared node, a later write through the distinct swizzle "xy" is
    // accepted.
    Apply(OP_ASSIGN, Select(v, "xy"), Variable("u", T("f2")));
    EXPECT_EQ(Log(), "");
}

TEST_F(SemanticsTest, DeclarationInitializerIsExemptFromTheLValueRule) {
    SourceLocation name_at = {5, 1};
    // name_at is passed separately from the initializer's location; neither appears in any message
    // here.
    ParserNode* declared = semantics.DeclareVariable(Const(T("f")), "k", name_at, Float("2.0"), kAt);
    // DeclareVariable returns the initializing assignment rather than the symbol. Its flag lets a
    // const target take its first value.
    ASSERT_EQ(declared->node_type, ParserNode::OPERATOR_NODE);
    EXPECT_TRUE(declared->flags & ParserNode::FLAG_DECLARATION_INITIALIZER);
    EXPECT_EQ(Name(static_cast<OperatorNode*>(declared)->type), "float");
    EXPECT_EQ(Log(), "");
}

// --- Outputs -----------------------------------------------------------------------

// Each stage must write every member of output: whole, by one component or
// by a compound assignment; a read sets nothing. The vertex stage's members
// are the vertex outputs, the pixel stage's the pixel outputs.
TEST_F(SemanticsTest, EveryOutputOfEitherStageMustBeWritten) {
    // The four names are declared both as vertex outputs and as pixel outputs. Each stage then
    // sees a matching set.
    const char* names[] = {"position", "color", "uv", "fog"};
    for (ShaderType stage : {VERTEX_SHADER, PIXEL_SHADER}) {
        const char* label = stage == VERTEX_SHADER ? "vertex" : "pixel";
        Begin(stage);
        ShaderInfo info;
        for (const char* name : names) {
            ShaderVertexOutputVariable vertex_output;
            vertex_output.id = name;
            vertex_output.type = T("f4");
            info.vertex_output.InsertLast(vertex_output);
            ShaderPixelOutputVariable pixel_output;
            pixel_output.id = name;
            info.pixel_output.InsertLast(pixel_output);
        }
        semantics.InitializeStructuresAndVariables(info);
        semantics.SetFunctionActive(Function("main", Type::Void(), {}));
        SymbolNode* output = semantics.GetSymbolNode("output", kAt);
        SymbolNode* value = Variable("value", T("f4"));
        // Of the four lines, the first three count as writes and the fourth, a plain read, does
        // not. Only 'fog' should therefore be reported.
        Apply(OP_ASSIGN, Select(output, "position"), value);                   // whole member
        Apply(OP_ASSIGN, Select(Select(output, "color"), "x"), Float("1.0"));  // one component
        Apply(OP_ASSIGN_ADD, Select(output, "uv"), value);                     // compound assignment
        Apply(OP_ADD, Select(output, "fog"), value);                           // a read sets nothing
        EXPECT_EQ(Log(), "") << label;
        // Run once main's body is done. Its messages carry no source location and print as (0:0).
        semantics.CheckOutputsNotSet();
        EXPECT_EQ(Log(), std::string("(0:0) error: ") + label + " shader output 'fog' is not set.\n") << label;
    }
}

// The outputs left are reported in the order declared, whichever were
// written and however often; an output declared twice is two outputs.
TEST_F(SemanticsTest, OutputsLeftAreReportedInTheirDeclaredOrder) {
    // Seven declarations: "b" is declared twice.
    const char* names[] = {"a", "b", "c", "d", "e", "f", "b"};
    Begin(PIXEL_SHADER);
    ShaderInfo info;
    for (const char* name : names) {
        ShaderPixelOutputVariable pixel_output;
        pixel_output.id = name;
        info.pixel_output.InsertLast(pixel_output);
    }
    semantics.InitializeStructuresAndVariables(info);
    semantics.SetFunctionActive(Function("main", Type::Void(), {}));
    SymbolNode* output = semantics.GetSymbolNode("output", kAt);
    SymbolNode* value = Variable("value", T("f4"));
    // Writes to e, b and a, some more than once. Of the seven entries, only c, d and f are never
    // written, so they are reported in declared order. Neither "b" entry is reported.
    for (const char* written : {"e", "b", "e", "a", "b", "b"}) Apply(OP_ASSIGN, Select(output, written), value);
    EXPECT_EQ(Log(), "");
    semantics.CheckOutputsNotSet();
    EXPECT_EQ(Log(),
              "(0:0) error: pixel shader output 'c' is not set.\n"
              "(0:0) error: pixel shader output 'd' is not set.\n"
              "(0:0) error: pixel shader output 'f' is not set.\n");
}

// --- Subscripts --------------------------------------------------------------------

TEST_F(SemanticsTest, SubscriptsOfArraysVectorsAndMatrices) {
    // An array of four float3 elements, so indices 0 to 3 are in range.
    Type array_type = T("f3");
    array_type.array_size = 4;
    SymbolNode* array = Variable("a", array_type);
    SymbolNode* i = Variable("i", T("i"));
    struct Case {
        ParserNode* base;
        ParserNode* index;
        const char* result;
        const char* message;  // "" when accepted
    };
    // The whole table is built before the loop, so Apply(OP_NEGATE, ...) runs here, and all base
    // variables share one Begin and need distinct names. When an index is a variable, no range
    // check happens, because its value is unknown.
    const Case cases[] = {
        {array, Int("3"), "float3", ""},
        {array, i, "float3", ""},
        {array, Int("0x3"), "float3", ""},
        {array, Int("4"), "float3", "array index 4 is out of range for an array of size 4."},
        // A literal's 32 bits, as the targets read it; one past them is
        // the parser's to refuse, where it stands, and not again here.
        {array, Int("0xFFFFFFFF"), "float3", "array index -1 is out of range for an array of size 4."},
        {array, Int("4294967299"), "float3", ""},
        {array, Int("004"), "float3", "array index 4 is out of range for an array of size 4."},
        {array, Apply(OP_NEGATE, Int("1")), "float3", "array index -1 is out of range for an array of size 4."},
        {array, Float("1.0"), "", "array index must be an int scalar."},
        {array, Variable("i2", T("i2")), "", "array index must be an int scalar."},
        {Variable("v", T("i4")), Int("1"), "int", ""},
        {Variable("m", T("f3x3")), Int("2"), "float3", ""},
        // Components and rows are counted as array elements are.
        {Variable("v4", T("f4")), Int("5"), "float", "index 5 is out of range for a vector of size 4."},
        {Variable("v2", T("i2")), Int("2"), "int", "index 2 is out of range for a vector of size 2."},
        {Variable("v3", T("f3")), Apply(OP_NEGATE, Int("1")), "float", "index -1 is out of range for a vector of size 3."},
        {Variable("m3", T("f2x2")), Int("2"), "float2", "index 2 is out of range for a matrix of size 2."},
        {Variable("m4", T("f4x4")), Int("3"), "float4", ""},
        {Variable("v5", T("f4")), i, "float", ""},
        {Variable("m2", T("f2x2")), Float("0.0"), "", "no operator '[]' matches the operands."},
        {Variable("s", T("f")), Int("0"), "", "no operator '[]' matches the operands."},
    };
    // The log is cleared per case, so only messages from this subscript are compared.
    for (const Case& c : cases) {
        log.Clear();
        OperatorNode* node = Subscript(c.base, c.index);
        EXPECT_EQ(Log(), c.message[0] ? At(c.message) : "") << c.message;
        if (c.result[0]) {
            EXPECT_EQ(Name(node->type), c.result);
            // An element or component is never itself an array, so the result's array_size is 0.
            EXPECT_EQ(node->type.array_size, 0);
        } else {
            EXPECT_EQ(node->type.basic_type, TYPE_NONE);
        }
    }
}

// --- Member selection ----------------------------------------------------------------

TEST_F(SemanticsTest, SwizzlesAndStructureMembers) {
    // The input structure gets one declared member, "normal", beside the members every vertex
    // source's input carries, such as vertex_id.
    ShaderInfo info;
    ShaderVertexInputVariable normal;
    normal.id = "normal";
    normal.type = Const(T("f3"));
    info.vertex_input.InsertLast(normal);
    semantics.InitializeStructuresAndVariables(info);
    semantics.SetFunctionActive(Function("main", Type::Void(), {}));

    struct Case {
        const char* type;  // of the variable "v"; "" selects from input
        const char* member;
        const char* result;
        const char* quoted;  // what the message names; "" when accepted
    };
    // Refused swizzles include a letter outside the sets ("xq"), letters from two sets ("xg"), a
    // component past the vector's size ("z" on float2), five letters, and upper case. Scalars and
    // matrices have no swizzles. A missing member of input quotes the structure variable 'input'.
    const Case cases[] = {
        {"f4", "xyzw", "float4", ""},    {"f4", "bgra", "float4", ""},   {"i3", "zy", "int2", ""},
        {"f3", "xq", "", "float3"},      {"f3", "xg", "", "float3"},     {"f2", "z", "", "float2"},
        {"f4", "xyzwx", "", "float4"},   {"f4", "X", "", "float4"},      {"f", "x", "", "float"},
        {"f3x3", "x", "", "float3x3"},   {"", "normal", "float3", ""},   {"", "vertex_id", "int", ""},
        {"", "missing", "", "input"},
    };
    for (const Case& c : cases) {
        log.Clear();
        // Symbols here are created without being entered into the symbol table, so the name "v"
        // can repeat from case to case.
        ParserNode* left = c.type[0] ? static_cast<ParserNode*>(nodes.CreateSymbolNode(T(c.type), "v"))
                                     : static_cast<ParserNode*>(semantics.GetSymbolNode("input", kAt));
        OperatorNode* node = Select(left, c.member);
        if (c.result[0]) {
            EXPECT_EQ(Log(), "") << c.member;
            EXPECT_EQ(Name(node->type), c.result) << c.member;
            EXPECT_EQ(node->left, left);
            ASSERT_EQ(node->right->node_type, ParserNode::SYMBOL_NODE);
            EXPECT_STREQ(static_cast<SymbolNode*>(node->right)->name.c_str(), c.member);
        } else {
            // The message quotes the left operand's type name, or 'input' for the structure, then
            // the member name.
            EXPECT_EQ(Log(), At(std::string("'") + c.quoted + "' has no member '" + c.member + "'.")) << c.member;
            EXPECT_EQ(node->type.basic_type, TYPE_NONE);
            EXPECT_EQ(node->left, semantics.placeholder);
            EXPECT_EQ(node->right, semantics.placeholder);
        }
    }
    // A swizzle keeps the vector's qualifier and constant flag.
    Type constant = Const(T("f4"));
    constant.constant = true;
    OperatorNode* swizzle = Select(nodes.CreateSymbolNode(constant, "c"), "xy");
    EXPECT_TRUE(swizzle->type.IsConst());
    EXPECT_TRUE(swizzle->type.constant);
}

TEST_F(SemanticsTest, AnArrayOfVectorsHasNoComponents) {
    Type array_type = T("f4");
    array_type.array_size = 3;
    // The message names the element type 'float4' without its array size. A swizzle is not applied
    // through an array.
    Select(Variable("a", array_type), "xy");
    EXPECT_EQ(Log(), At("'float4' has no member 'xy'."));
}

// --- Calls -----------------------------------------------------------------------------

TEST_F(SemanticsTest, CallsResolveToTheFirstOverloadThatFits) {
    SymbolNode* f2 = Variable("f2", T("f2"));
    SymbolNode* f = Variable("f", T("f"));

    // The float (float2, float2, float) overload is the first to accept the arguments, so f
    // remains the third argument unconverted.
    FunctionNode* lerp = Call("lerp", {f2, f2, f});
    EXPECT_EQ(lerp->op, OP_LERP);
    EXPECT_TRUE(lerp->built_in);
    EXPECT_EQ(Name(lerp->type), "float2");
    EXPECT_EQ(Arguments(lerp)->children[2], f) << "float (float2, float2, float) comes first";

    LiteralNode* one = Int("1");
    // The int literal is converted in place to suit sin(float).
    FunctionNode* sine = Call("sin", {one});
    EXPECT_EQ(sine->op, OP_SIN);
    EXPECT_STREQ(one->text.c_str(), "1.000000f");

    LiteralNode* two = Int("2");
    // float(int) is found before float(float), so the literal keeps its int text. Because the
    // argument is constant, so is the result.
    FunctionNode* to_float = Construct(OP_CONSTRUCT_FLOAT, T("f"), {two});
    EXPECT_STREQ(two->text.c_str(), "2") << "float (int) is taken before float (float)";
    EXPECT_TRUE(to_float->type.constant);

    SymbolNode* i = Variable("i", T("i"));
    // The int variable in the middle is wrapped in a conversion call. Two variable arguments make
    // the result non-constant.
    FunctionNode* vector = Construct(OP_CONSTRUCT_FLOAT3, T("f3"), {f, i, Float("1.0")});
    EXPECT_EQ(Arguments(vector)->children[1]->node_type, ParserNode::FUNCTION_CALL_NODE);
    EXPECT_FALSE(vector->type.constant);
    // All arguments are literals, so the result is constant. The int 2 still matches without any
    // message.
    EXPECT_TRUE(Construct(OP_CONSTRUCT_FLOAT2, T("f2"), {Float("1.0"), Int("2")})->type.constant);
    EXPECT_EQ(Log(), "");
}

TEST_F(SemanticsTest, CallsThatFindNothing) {
    // A cube texture, used below as the first argument.
    Type cube = Type::Texture(TEXTURE_CUBE);
    struct Case {
        const char* name;
        std::initializer_list<const char*> arguments;
        const char* message;
    };
    // Names that exist but find no matching overload get one message. Unknown names get another.
    // The calls are built without the constructor fields, so "int2" is looked up by name like any
    // function.
    const Case cases[] = {
        {"transpose", {"f2"}, "no instance of function 'transpose' matches the argument list."},
        {"all", {"f"}, "no instance of function 'all' matches the argument list."},
        {"int2", {"f2"}, "no instance of function 'int2' matches the argument list."},
        {"cross", {"f4", "f4"}, "no instance of function 'cross' matches the argument list."},
        {"frobnicate", {"f"}, "undeclared function 'frobnicate'."},
        {"sampl", {"f"}, "undeclared function 'sampl'."},
    };
    for (const Case& c : cases) {
        log.Clear();
        // Built by hand rather than through Call, because the arguments here are created from type
        // names.
        FunctionNode* call = nodes.CreateFunctionNode(ParserNode::FUNCTION_CALL_NODE, c.name, kAt);
        for (const char* argument : c.arguments)
            Arguments(call)->children.InsertLast(nodes.CreateSymbolNode(T(argument), "x"));
        semantics.EvaluateFunctionCall(call);
        EXPECT_EQ(Log(), At(c.message));
        EXPECT_EQ(call->type.basic_type, TYPE_NONE);
    }
    log.Clear();
    // The argument list pairs a cube texture with a float3 coordinate and an int3 offset. No
    // overload accepts that combination.
    Call("sampleTextureLodOffset", {nodes.CreateSymbolNode(cube, "t"), Variable("c", T("f3")), Float("0.0"),
                                    Variable("o", T("i3"))});
    EXPECT_EQ(Log(), At("no instance of function 'sampleTextureLodOffset' matches the argument list."));
}

// --- Functions -----------------------------------------------------------------------

TEST_F(SemanticsTest, PrototypeCallThenDefinitionLeaveOneNode) {
    // A declaration only. AddFunction returns the node it keeps, here the prototype itself.
    FunctionNode* prototype = Function("scale", T("f"), {Parameter("x", T("f"))});
    EXPECT_EQ(semantics.AddFunction(prototype, false), prototype);
    // A call to a user function gets OP_USER_FUNCTION and raises the prototype's reference_count
    // to 1. The int literal argument is converted to suit the float parameter.
    FunctionNode* call = Call("scale", {Int("2")});
    EXPECT_EQ(call->op, OP_USER_FUNCTION);
    EXPECT_EQ(prototype->reference_count, 1);

    FunctionNode* definition = Function("scale", T("f"), {Parameter("y", T("f"))});
    AggregateNode* definition_parameters = Arguments(definition);
    // The definition is merged into the earlier prototype, which is returned. The prototype gains
    // the definition's argument aggregate, with parameter "y", and is marked defined. Its mangled
    // name is the name plus the parameters' short type names.
    FunctionNode* active = semantics.AddFunction(definition, true);
    EXPECT_EQ(active, prototype);
    EXPECT_TRUE(prototype->defined);
    EXPECT_EQ(Arguments(prototype), definition_parameters);
    EXPECT_STREQ(prototype->mangled_name.c_str(), "scale,f");
    semantics.SetFunctionActive(active);
    // Making the function active enters its parameters, so the definition's "y" is found.
    EXPECT_EQ(semantics.GetSymbolNode("y", kAt)->type.basic_type, TYPE_FLOAT);
    EXPECT_EQ(Log(), "");
}

TEST_F(SemanticsTest, FunctionTableMessages) {
    SourceLocation second = {1, 9};
    struct Step {
        const char* name;
        const char* result;
        const char* parameter;  // "" for none
        bool definition;
        const char* message;    // "" when accepted
    };
    // The steps run in order against one function table and so depend on each other. Defining
    // sin(float) clashes with the built-in, while sin(int) is a new overload. A second declaration
    // or definition of one signature is refused, as is a declaration after a definition. Any main
    // other than a void definition without parameters is refused.
    const Step steps[] = {
        {"sin", "f", "f", true, "function 'sin' already has a definition."},
        {"sin", "f", "i", true, ""},  // a new overload
        {"twice", "f", "f", false, ""},
        {"twice", "f", "f", false, "function 'twice' already has a declaration."},
        {"once", "f", "", true, ""},
        {"once", "f", "", true, "function 'once' already has a definition."},
        {"once", "f", "", false, "function 'once' already has a declaration."},
        {"main", "void", "", false, "main() must be defined only and can not have overloads."},
        {"main", "i", "", true, "main() must be defined only and can not have overloads."},
        {"main", "void", "i", true, "main() must be defined only and can not have overloads."},
    };
    for (const Step& step : steps) {
        log.Clear();
        FunctionNode* function = Function(step.name, T(step.result), {}, second);
        if (step.parameter[0]) Arguments(function)->children.InsertLast(Parameter("p", T(step.parameter)));
        semantics.AddFunction(function, step.definition);
        EXPECT_EQ(Log(), step.message[0] ? "(9:1) error: " + std::string(step.message) + "\n" : "")
            << step.name << " " << step.parameter;
    }
    // sin(int) was entered, but an int argument still reaches the built-in.
    FunctionNode* call = Call("sin", {Variable("n", T("i"))});
    EXPECT_EQ(call->op, OP_SIN);
}

TEST_F(SemanticsTest, EndOfSourceChecks) {
    // The location {4,7} prints as (7:4) in the second message below.
    FunctionNode* helper = Function("helper", T("f"), {}, SourceLocation{4, 7});
    semantics.AddFunction(helper, false);
    Call("helper", {});
    // Two messages appear: one for the missing main, with no location, and one for the called
    // prototype, at the prototype's own location.
    semantics.CheckFunctionDefinitions();
    EXPECT_EQ(Log(),
              "(0:0) error: main() has no definition.\n"
              "(7:4) error: function 'helper' is referenced but has no definition.\n");

    Begin(VERTEX_SHADER);
    // A fresh Begin. main is defined, and the prototype "unused" is never called, so nothing is
    // reported.
    semantics.AddFunction(Function("main", Type::Void(), {}), true);
    semantics.AddFunction(Function("unused", T("f"), {}), false);
    semantics.CheckFunctionDefinitions();
    EXPECT_EQ(Log(), "");
}

TEST_F(SemanticsTest, ReturnsAgainstTheActiveFunction) {
    struct Case {
        const char* function;
        const char* result;
        const char* value;  // short type name, "lit" for an int literal, "" for none
        const char* message;
    };
    // A float2 function may return an int2, which is converted. int from float, float3 from
    // float4, and an empty return from a non-void function are all refused. main may not return at
    // all.
    const Case cases[] = {
        {"f", "f3", "f3", ""},
        {"f", "f", "lit", ""},
        {"f", "f2", "i2", ""},
        {"f", "i", "f", "return value type does not match the function type."},
        {"f", "f3", "f4", "return value type does not match the function type."},
        {"f", "f", "", "return value type does not match the function type."},
        {"f", "void", "", ""},
        {"f", "void", "f", "return value type does not match the function type."},
        {"main", "void", "", "returning from main() is not allowed."},
    };
    for (const Case& c : cases) {
        Begin(VERTEX_SHADER);
        semantics.SetFunctionActive(Function(c.function, T(c.result), {}));
        ParserNode* value = nullptr;
        // "lit" selects an int literal, so that case tests conversion of a constant in place.
        if (std::string(c.value) == "lit")
            value = Int("4");
        else if (c.value[0])
            value = Variable("value", T(c.value));
        JumpNode* jump = nodes.CreateJumpNode(OP_RETURN, value, kAt);
        semantics.ValidateReturn(jump);
        EXPECT_EQ(Log(), c.message[0] ? At(c.message) : "") << c.result << " " << c.value;
        // Where a value was accepted but its type differs from the function's result, the operand
        // stored on the jump is now of float type.
        if (value && !c.message[0] && std::string(c.result) != c.value) {
            EXPECT_EQ(TypeOf(jump->operand).basic_type, TYPE_FLOAT);
        }
        // Every return is counted, whether or not it was accepted; Begin resets the count for each
        // case.
        EXPECT_EQ(semantics.return_count, 1);
    }
}

TEST_F(SemanticsTest, NonVoidFunctionMustReturnSomewhere) {
    // Leaving a non-void function that met no ValidateReturn logs a message at the function's
    // location, here printed (6:2).
    semantics.SetFunctionActive(Function("value", T("f"), {}, SourceLocation{2, 6}));
    semantics.ResetActiveFunction();
    EXPECT_EQ(Log(), "(6:2) error: function 'value' must return a value.\n");

    log.Clear();
    semantics.SetFunctionActive(Function("other", T("f"), {}));
    // One accepted return is enough to satisfy the check when the function is left.
    semantics.ValidateReturn(nodes.CreateJumpNode(OP_RETURN, Float("1.0"), kAt));
    semantics.ResetActiveFunction();
    semantics.SetFunctionActive(Function("nothing", Type::Void(), {}));
    semantics.ResetActiveFunction();
    EXPECT_EQ(Log(), "");
    // Leaving a function clears the active function.
    EXPECT_EQ(semantics.active_function, nullptr);
}

TEST_F(SemanticsTest, FunctionAndParameterTypes) {
    struct Case {
        Type type;
        const char* name;
        bool is_function;
        const char* message;
    };
    // void is allowed only as a function result. Textures and structures are refused as function
    // or parameter types. const is refused on both. A parameter may not take a built-in variable's
    // name such as 'texture'; 'input' is not treated that way here.
    const Case cases[] = {
        {T("f4"), "p", false, ""},
        {Type::Void(), "f", true, ""},
        {Type::Void(), "p", false, "invalid type specifier."},
        {Type::Texture(TEXTURE_2D), "p", false, "invalid type specifier."},
        {Type::Structure("_Input"), "f", true, "invalid type specifier."},
        {Const(T("f")), "p", false, "'const' is not allowed in function declarations."},
        {Const(T("f")), "f", true, "'const' is not allowed in function declarations."},
        {T("f2"), "texture", false, "parameter can not have the same name as built-in variable 'texture'."},
        {T("f2"), "input", false, ""},
    };
    for (const Case& c : cases) {
        log.Clear();
        TypedNode* node;
        if (c.is_function) {
            node = Function(c.name, c.type, {});
        } else {
            node = Parameter(c.name, c.type);
            // Parameter sets no location, so one is given here; otherwise the message would not
            // read (2:3).
            node->location = kAt;
        }
        semantics.CheckFunctionType(node, c.is_function);
        EXPECT_EQ(Log(), c.message[0] ? At(c.message) : "") << c.name << " " << c.message;
    }
}

// --- Symbols ---------------------------------------------------------------------------

TEST_F(SemanticsTest, ScopesNeverHideAName) {
    SymbolNode* global = Variable("x", T("f"));
    semantics.PushSymbolTableFrame();
    // Created directly, so AddSymbol's own check can be observed.
    SymbolNode* inner = nodes.CreateSymbolNode(T("i"), "x");
    inner->location = kAt;
    semantics.AddSymbol(inner);
    // A name declared in any enclosing frame cannot be declared again. The inner symbol is
    // refused, and lookups still find the global one.
    EXPECT_EQ(Log(), At("symbol 'x' already has a declaration."));
    EXPECT_EQ(semantics.GetSymbolNode("x", kAt), global);

    log.Clear();
    SymbolNode* local = Variable("y", T("i"));
    EXPECT_EQ(semantics.GetSymbolNode("y", kAt), local);
    semantics.PopSymbolTableFrame();
    // An unknown name logs a message and returns a node with an empty name and no type, not null,
    // so later checks can continue.
    SymbolNode* unknown = semantics.GetSymbolNode("y", kAt);
    EXPECT_EQ(Log(), At("undeclared identifier 'y'."));
    EXPECT_TRUE(unknown->name.IsEmpty());
    EXPECT_EQ(unknown->type.basic_type, TYPE_NONE);
    // Only the global x remains once the frame holding y is popped.
    EXPECT_EQ(semantics.symbol_table.SymbolCount(), 1);

    log.Clear();
    Variable("y", T("f2"));  // free again once its frame closed
    // A parameter with no name is skipped. The count rises only by the new y.
    semantics.AddSymbol(nodes.CreateSymbolNode(T("f"), ""));  // unnamed parameters are not entered
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(semantics.symbol_table.SymbolCount(), 2);
}

TEST_F(SemanticsTest, BuiltInVariablesPerStageAndVersion) {
    ShaderInfo info;
    ShaderConstantVariable scale;
    scale.id = "scale";
    scale.type = Const(T("f4"));
    info.vertex_constants.InsertLast(scale);
    info.pixel_constants.InsertLast(scale);
    ShaderTextureVariable diffuse;
    diffuse.id = "diffuse";
    diffuse.type = Type::Texture(TEXTURE_CUBE);
    info.pixel_textures.InsertLast(diffuse);

    // With this version, each constant is a symbol of its own, flagged shader_constant.
    info.version = 0x20002;  // constants are variables of their own
    semantics.InitializeStructuresAndVariables(info);
    SymbolNode* variable = semantics.GetSymbolNode("scale", kAt);
    EXPECT_TRUE(variable->shader_constant);
    EXPECT_EQ(Name(variable->type), "float4");
    // Textures are declared only for the pixel stage in info, so a vertex source has no 'texture'
    // variable.
    semantics.GetSymbolNode("texture", kAt);
    EXPECT_EQ(Log(), At("undeclared identifier 'texture'.")) << "no textures in a vertex source";

    Begin(PIXEL_SHADER);
    // After Begin, the input structure has not been built yet, so its members are not found.
    EXPECT_EQ(semantics.GetStructureMemberType("_Input", "instance_id").basic_type, TYPE_NONE)
        << "a reset empties the structures";
    // With this version, constants are members of a structure variable named "constants" instead,
    // so "scale" alone is unknown.
    info.version = 0x20003;  // constants are members of "constants"
    semantics.InitializeStructuresAndVariables(info);
    semantics.GetSymbolNode("scale", kAt);
    EXPECT_EQ(Log(), At("undeclared identifier 'scale'."));
    log.Clear();
    EXPECT_EQ(Name(Select(semantics.GetSymbolNode("constants", kAt), "scale")->type), "float4");
    OperatorNode* texture = Select(semantics.GetSymbolNode("texture", kAt), "diffuse");
    EXPECT_EQ(texture->type.texture_kind, TEXTURE_CUBE);
    EXPECT_EQ(Log(), "");
    // input and output exist inside main only.
    semantics.GetSymbolNode("input", kAt);
    EXPECT_EQ(Log(), At("undeclared identifier 'input'."));
    log.Clear();
    // A frame is pushed, as when entering main's body. SetFunctionActive for main then makes input
    // and output visible.
    semantics.PushSymbolTableFrame();
    semantics.SetFunctionActive(Function("main", Type::Void(), {}));
    EXPECT_EQ(Name(Select(semantics.GetSymbolNode("input", kAt), "face_direction")->type), "float");
    EXPECT_EQ(Name(Select(semantics.GetSymbolNode("input", kAt), "is_front_facing")->type), "bool");
    EXPECT_EQ(Log(), "");
}

// --- Declarations --------------------------------------------------------------------

TEST_F(SemanticsTest, DeclarationMessages) {
    // Const sets only the qualifier, so this variable's constant flag is false. That is why it
    // fails as a const initializer below.
    SymbolNode* uniform = Variable("uniform", Const(T("f")));  // a Shader XML constant: not known at translation
    uniform->location = kAt;
    struct Case {
        Type type;
        const char* name;
        ParserNode* initializer;
        const char* message;
    };
    Type array = Const(T("f"));
    array.array_size = 2;
    LiteralNode* list_item = Float("1.0");
    // Each case declares one name, and the first message line is compared. An uninitialized const
    // and a const array are refused, and built-in names cannot be reused.
    const Case cases[] = {
        {T("f"), "a", nullptr, ""},
        {Type::Void(), "b", nullptr, "invalid type specifier."},
        {Type::Texture(TEXTURE_2D), "c", nullptr, "invalid type specifier."},
        {T("f4"), "output", nullptr, "variable can not have the same name as built-in variable 'output'."},
        {T("f4"), "texture", nullptr, "variable can not have the same name as built-in variable 'texture'."},
        {Const(T("f")), "d", nullptr, "'const' variable must be initialized."},
        {Const(T("f")), "e", uniform, "initializer of 'const' variable must be a constant expression."},
        {array, "g", list_item, "'const' is not allowed in array declarations."},
    };
    for (const Case& c : cases) {
        log.Clear();
        semantics.DeclareVariable(c.type, c.name, kAt, c.initializer, kAt);
        // An array initializer is a list of the array's type in the tree;
        // a scalar literal stands in here, so only the first line counts.
        std::string first = Log().substr(0, Log().find('\n') + 1);
        EXPECT_EQ(first, c.message[0] ? At(c.message) : "") << c.name;
    }
}

TEST_F(SemanticsTest, ConstantsChainThroughConstVariables) {
    // A const declared with a literal gets the constant flag. The call returns the initializer
    // node, not the symbol.
    ParserNode* first = semantics.DeclareVariable(Const(T("f")), "a", kAt, Float("1.5"), kAt);
    SymbolNode* a = semantics.GetSymbolNode("a", kAt);
    EXPECT_TRUE(a->type.constant);
    EXPECT_NE(first, a);
    // a is constant and 2 is a literal, so a * 2 is a constant expression, and b becomes constant
    // too.
    semantics.DeclareVariable(Const(T("f")), "b", kAt, Apply(OP_MULTIPLY, a, Int("2")), kAt);
    EXPECT_TRUE(semantics.GetSymbolNode("b", kAt)->type.constant);
    EXPECT_EQ(Log(), "");
    // An int initializer of a float variable is converted.
    LiteralNode* three = Int("3");
    // The int literal is rewritten in place to 3.000000f, as an assignment would do.
    semantics.DeclareVariable(T("f"), "d", kAt, three, kAt);
    EXPECT_STREQ(three->text.c_str(), "3.000000f");
    // The initializer runs through assignment, so an int variable refuses a float value with the
    // '=' message.
    semantics.DeclareVariable(T("i"), "e", kAt, Float("3.0"), kAt);
    EXPECT_EQ(Log(), At("no operator '=' matches the operands."));
}

TEST_F(SemanticsTest, ArrayDeclarationsWithInitializerLists) {
    // Builds an initializer list as the grammar would: an OP_LIST sequence node holding the items.
    auto List = [&](std::initializer_list<ParserNode*> items) {
        AggregateNode* list = nodes.CreateSequenceNode(OP_LIST);
        for (ParserNode* item : items) list->children.InsertLast(item);
        return list;
    };
    struct Case {
        // A size of -1 stands for "[]". In that case the list's item count settles the size: three
        // items give 3.
        int size;  // -1 for "[]"
        AggregateNode* list;
        int settled_size;
        const char* message;
    };
    // Refused cases: no size and no list, a size of 0, and a size of 3 with two items. Each
    // refusal leaves the requested size in the type.
    const Case cases[] = {
        {-1, List({Float("1.0"), Float("2.0"), Float("3.0")}), 3, ""},
        {2, List({Float("1.0"), Float("2.0")}), 2, ""},
        {-1, nullptr, -1, "array size is required when the initializer list is omitted."},
        {0, List({Float("1.0")}), 0, "array size must be larger than 0."},
        {3, List({Float("1.0"), Float("2.0")}), 3,
         "array size does not match with the number of items in the initializer list."},
    };
    for (const Case& c : cases) {
        log.Clear();
        Type type = T("f");
        type.array_size = c.size;
        // The type is passed by reference, and its array_size may change to the settled size.
        bool accepted = semantics.ParseArrayDeclaration(type, c.list, kAt);
        EXPECT_EQ(accepted, !c.message[0]);
        EXPECT_EQ(type.array_size, c.settled_size);
        EXPECT_EQ(Log(), c.message[0] ? At(c.message) : "") << c.message;
        if (accepted) {
            // On success, the list itself is typed as an array of that size and marked constant.
            EXPECT_EQ(c.list->type.array_size, c.settled_size);
            EXPECT_TRUE(c.list->type.constant);
            // Sizes -1 and 2 give the distinct names "three" and "two", so the second declaration
            // does not clash with the first.
            ParserNode* assignment = semantics.DeclareVariable(type, c.size == 2 ? "two" : "three", kAt, c.list, kAt);
            EXPECT_EQ(Name(static_cast<OperatorNode*>(assignment)->type), "float");
            EXPECT_EQ(static_cast<OperatorNode*>(assignment)->type.array_size, c.settled_size);
            EXPECT_EQ(Log(), "");
        }
    }
}

TEST_F(SemanticsTest, InitializerListItemsMustHaveTheElementTypeExactly) {
    AggregateNode* list = nodes.CreateSequenceNode(OP_LIST);
    // Each item prints at its own location: {1,4} prints as (4:1).
    SourceLocation item_at[] = {{1, 4}, {2, 4}, {3, 4}};
    const char* texts[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i) list->children.InsertLast(nodes.CreateLiteralNode(TYPE_INT, texts[i], item_at[i]));
    Type type = T("f");
    type.array_size = 3;
    // Every int item in a float list is refused at its own location. The message explicitly rules
    // out implicit conversion.
    semantics.ParseArrayDeclaration(type, list, kAt);
    const std::string message = " error: member in initializer list does not match the list type. NOTE: implicit "
                                "conversion is not allowed.\n";
    EXPECT_EQ(Log(), "(4:1)" + message + "(4:2)" + message + "(4:3)" + message);
    // Unlike an operand, a list item is not rewritten.
    EXPECT_STREQ(static_cast<LiteralNode*>(list->children[0])->text.c_str(), "1") << "no conversion";
}

// --- Conditions and stages ----------------------------------------------------------

TEST_F(SemanticsTest, ConditionsAreBoolOrIntScalars) {
    struct Case {
        const char* type;
        bool accepted;
    };
    // Only bool and int scalars are accepted; float, vectors and matrices are refused.
    const Case cases[] = {{"b", true}, {"i", true}, {"f", false}, {"i2", false},
                          {"i4", false}, {"f3", false}, {"f2x2", false}};
    for (const Case& c : cases) {
        log.Clear();
        SymbolNode* condition = nodes.CreateSymbolNode(T(c.type), "c");
        condition->location = kAt;
        semantics.CheckForBooleanExpression(condition);
        EXPECT_EQ(Log(), c.accepted ? "" : At("expression must be a boolean expression.")) << c.type;
    }
    log.Clear();
    Type array = T("b");
    array.array_size = 2;
    // An array of bool is refused even though its element type is bool.
    SymbolNode* condition = nodes.CreateSymbolNode(array, "c");
    condition->location = kAt;
    semantics.CheckForBooleanExpression(condition);
    // A null condition logs nothing, so the expected log holds only the array's message.
    semantics.CheckForBooleanExpression(nullptr);  // a for statement without condition
    EXPECT_EQ(Log(), At("expression must be a boolean expression."));
}

TEST_F(SemanticsTest, StageOnlyExpressions) {
    // The vertex stage refuses a pixel-only expression.
    semantics.CheckForShaderType(PIXEL_SHADER, kAt);
    EXPECT_EQ(Log(), At("expression is only allowed in pixel shader."));
    Begin(PIXEL_SHADER);
    semantics.CheckForShaderType(PIXEL_SHADER, kAt);
    // In the pixel stage, the pixel check passes and the vertex check is refused.
    semantics.CheckForShaderType(VERTEX_SHADER, kAt);
    EXPECT_EQ(Log(), At("expression is only allowed in vertex shader."));
}

TEST_F(SemanticsTest, MessagesNameTheTokenizersFileAndClearValid) {
    Tokenizer tokenizer(log);
    nString code("");
    // Gives the tokenizer a named empty source, so that messages can carry that file name.
    tokenizer.SetSource("shaders/sky.zksl", code, 1);
    // Constructed with the tokenizer, so every message is prefixed with the tokenizer's file name.
    Semantics named(log, nodes, &tokenizer);
    named.Initialize(VERTEX_SHADER);
    EXPECT_TRUE(named.valid);
    named.GetSymbolNode("sky", kAt);
    EXPECT_EQ(Log(), "shaders/sky.zksl(2:3) error: undeclared identifier 'sky'.\n");
    // The first error clears valid. Only Reset sets it again, while the log keeps its errors.
    EXPECT_FALSE(named.valid);
    EXPECT_TRUE(log.HasErrors());
    named.Reset();
    EXPECT_TRUE(named.valid);
}

}  // namespace
