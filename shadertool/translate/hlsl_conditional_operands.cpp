// Statements of the HLSL family whose "&&", "||" or "?:" has a side effect
// in an operand that ZKSL runs only when the result needs it (see
// conditional_operands.h). HLSL runs every operand of these operators, and
// a helper function would run all its arguments before the call, so such a
// statement is written as several, in the same scope:
//
//   int k = c ? i++ : j++;     int _cond_0;
//                              if (c)
//                                  _cond_0 = i++;
//                              else
//                                  _cond_0 = j++;
//                              int k = _cond_0;
//
// "a && b" becomes a bool temporary set from a and, if it is true, from b
// ("||": if it is false); a chain of one of the two shares its temporary.
// An operator whose value is not used (a statement of its own, a loop's
// step) becomes the "if" alone. What of the statement runs before the
// operator runs before it still, in the same order: the operands before
// it go into temporaries, and of a place that is written to, its indexes.
// A loop whose condition or step is split tests at the top of every pass
// (a temporary before the loop would hold the first pass's value), and
// "continue" still reaches the step and the test:
//
//   while (i < 3 || f())       while (true)
//       ...;                   {
//                                  bool _cond_0 = i < 3;
//                                  if (!_cond_0)
//                                      _cond_0 = f();
//                                  if (!_cond_0)
//                                      break;
//                                  ...;
//                              }
//
// A do-while or a for whose step is split keeps a bool that skips the test
// or the step on the first pass. An "else if" whose condition is split is
// put in braces under its "else". A global variable's initializer has no
// place for statements and is refused.
#include <cstring>

#include "shadertool/translate/hlsl_translators.h"
#include "shadertool/translate/output_paths.h"
#include "shadertool/translate/reserved_names.h"

namespace ShaderTool {

namespace {

const OperatorNode* AsOperator(const ParserNode* node) { return static_cast<const OperatorNode*>(node); }

const ParserNode* WithoutParentheses(const ParserNode* node) {
    while (IsOperatorNode(node, OP_PARENTHESES)) node = AsOperator(node)->left;
    return node;
}

bool IsStructure(const ParserNode* node, const char* name) {
    if (!node || node->node_type != ParserNode::SYMBOL_NODE) return false;
    const SymbolNode* symbol = static_cast<const SymbolNode*>(node);
    return symbol->type.basic_type == TYPE_STRUCTURE && strcmp(symbol->name.c_str(), name) == 0;
}

const AggregateNode* CallArguments(const ParserNode* call) {
    const AggregateNode* function = static_cast<const AggregateNode*>(call);
    if (function->children.count < 1 || !function->children[0] ||
        function->children[0]->node_type != ParserNode::AGGREGATE_NODE)
        return nullptr;
    return static_cast<const AggregateNode*>(function->children[0]);
}

// The operands of an expression in the order they run: an operator's, a
// call's arguments, a list's items. A member selection runs its left
// operand only.
int OperandCount(const ParserNode* node) {
    switch (node->node_type) {
    case ParserNode::OPERATOR_NODE: return AsOperator(node)->right && AsOperator(node)->op != OP_SELECT ? 2 : 1;
    case ParserNode::FUNCTION_CALL_NODE: {
        const AggregateNode* arguments = CallArguments(node);
        return arguments ? arguments->children.count : 0;
    }
    case ParserNode::AGGREGATE_NODE: return static_cast<const AggregateNode*>(node)->children.count;
    default: return 0;
    }
}

const ParserNode* OperandAt(const ParserNode* node, int index) {
    switch (node->node_type) {
    case ParserNode::OPERATOR_NODE: return index == 0 ? AsOperator(node)->left : AsOperator(node)->right;
    case ParserNode::FUNCTION_CALL_NODE: return CallArguments(node)->children[index];
    default: return static_cast<const AggregateNode*>(node)->children[index];
    }
}

// A copy of an operator, a call or a list whose operands may be set apart
// from the original's; a call's argument list is copied too.
ParserNode* CopyOperandHolder(const ParserNode* node) {
    switch (node->node_type) {
    case ParserNode::OPERATOR_NODE: return new OperatorNode(*AsOperator(node));
    case ParserNode::FUNCTION_CALL_NODE: {
        FunctionNode* call = new FunctionNode(*static_cast<const FunctionNode*>(node));
        call->children[0] = new AggregateNode(*CallArguments(node));
        return call;
    }
    default: return new AggregateNode(*static_cast<const AggregateNode*>(node));
    }
}

void SetOperand(ParserNode* node, int index, ParserNode* operand) {
    switch (node->node_type) {
    case ParserNode::OPERATOR_NODE:
        (index == 0 ? static_cast<OperatorNode*>(node)->left : static_cast<OperatorNode*>(node)->right) = operand;
        break;
    case ParserNode::FUNCTION_CALL_NODE:
        static_cast<AggregateNode*>(static_cast<FunctionNode*>(node)->children[0])->children[index] = operand;
        break;
    default: static_cast<AggregateNode*>(node)->children[index] = operand; break;
    }
}

// The operand is a place: what is written to, or selected or indexed from.
bool IsPlaceOperand(const ParserNode* node, int index) {
    if (index != 0 || node->node_type != ParserNode::OPERATOR_NODE) return false;
    Operator op = AsOperator(node)->op;
    return op == OP_SELECT || op == OP_SUBSCRIPT || ModifiesLeftOperand(op);
}

// A value that nothing in a statement can change and whose reading does
// nothing else: a constant expression, a Shader XML constant or texture.
// It may run after a later operand as well as before it.
bool IsSteady(const ParserNode* node) {
    while (node) {
        if (IsTypedNode(node) && static_cast<const TypedNode*>(node)->type.constant) return true;
        if (node->node_type == ParserNode::SYMBOL_NODE) return static_cast<const SymbolNode*>(node)->shader_constant;
        if (node->node_type != ParserNode::OPERATOR_NODE) return false;
        const OperatorNode* op = AsOperator(node);
        if (op->op == OP_SELECT && (IsStructure(op->left, "constants") || IsStructure(op->left, "texture"))) return true;
        if (op->op == OP_SUBSCRIPT && !IsSteady(op->right)) return false;
        if (op->op != OP_PARENTHESES && op->op != OP_SELECT && op->op != OP_SUBSCRIPT) return false;
        node = op->left;
    }
    return true;
}

// An operand that "!" takes without parentheses: a name, a call, a prefix
// or postfix expression.
bool BindsAsTightlyAsNot(const ParserNode* node) {
    if (!node || node->node_type != ParserNode::OPERATOR_NODE) return true;
    const OperatorDescription* description = FindOperator(AsOperator(node)->op);
    return description && description->precedence >= 14;
}

const char* SplitOperatorName(const ParserNode* node) {
    if (IsOperatorNode(node, OP_CONDITIONAL)) return "?:";
    return GetOperatorString(AsOperator(node)->op);
}

}  // namespace

void HLSL9Translator::PreprocessTree(const AggregateNode* root) {
    temporary_count = 0;
    hoisting_depth = 0;
    split_statement = nullptr;
    conditional_operands.Find(root);
}

bool HLSL9Translator::SplitsStatement(const ParserNode* statement) const {
    if (!statement || conditional_operands.IsEmpty()) return false;
    switch (statement->node_type) {
    case ParserNode::SELECTION_NODE:
        return conditional_operands.Holds(static_cast<const SelectionNode*>(statement)->condition);
    case ParserNode::ITERATION_NODE: {
        const IterationNode* loop = static_cast<const IterationNode*>(statement);
        return conditional_operands.Holds(loop->initializer) || conditional_operands.Holds(loop->condition) ||
               conditional_operands.Holds(loop->increment);
    }
    case ParserNode::JUMP_NODE: return conditional_operands.Holds(static_cast<const JumpNode*>(statement)->operand);
    case ParserNode::AGGREGATE_NODE:
        return static_cast<const AggregateNode*>(statement)->op == OP_DECLARATION_LIST &&
               conditional_operands.Holds(statement);
    case ParserNode::OPERATOR_NODE:
    case ParserNode::FUNCTION_CALL_NODE: return conditional_operands.Holds(statement);
    default: return false;
    }
}

void HLSL9Translator::ProcessSplitStatement(const ParserNode* statement) {
    int replaced = replaced_nodes.count;
    int made = split_nodes.count;
    // A loop's body holds statements split in their turn.
    const ParserNode* enclosing = split_statement;
    split_statement = statement;
    switch (statement->node_type) {
    case ParserNode::SELECTION_NODE: {
        const SelectionNode* selection = static_cast<const SelectionNode*>(statement);
        HoistOperands(selection->condition);
        ProcessSelectionNode(selection);
        break;
    }
    case ParserNode::ITERATION_NODE: WriteSplitLoop(static_cast<const IterationNode*>(statement)); break;
    case ParserNode::JUMP_NODE:
        HoistOperands(static_cast<const JumpNode*>(statement)->operand);
        ProcessJumpNode(static_cast<const JumpNode*>(statement));
        Write(";");
        break;
    case ParserNode::AGGREGATE_NODE:
        if (inside_function) {
            WriteSplitDeclaration(static_cast<const AggregateNode*>(statement));
        } else {
            RefuseSplitOperator(statement);
            ProcessVariableSequence(static_cast<const AggregateNode*>(statement));
            Write(";");
        }
        break;
    default: WriteSplitExpressionStatement(statement); break;
    }
    replaced_nodes.count = replaced;
    while (split_nodes.count > made) DestroyNode(split_nodes[--split_nodes.count]);
    split_statement = enclosing;
}

// The part of the statement that holds a split operator: a declaration's
// declarator, a loop's header part, an "if" condition; a jump or an
// expression is its own. Its place is on the statement's line, where a
// variable's would be its declaration's.
const ParserNode* HLSL9Translator::SplitStatementPlace() const {
    const ParserNode* statement = split_statement;
    if (statement && statement->node_type == ParserNode::ITERATION_NODE) {
        const IterationNode* loop = static_cast<const IterationNode*>(statement);
        const ParserNode* parts[] = {loop->initializer, loop->condition, loop->increment};
        for (const ParserNode* part : parts) {
            if (!conditional_operands.Holds(part)) continue;
            statement = part;
            break;
        }
    }
    if (statement && statement->node_type == ParserNode::SELECTION_NODE)
        return static_cast<const SelectionNode*>(statement)->condition;
    if (statement && statement->node_type == ParserNode::AGGREGATE_NODE) {
        const nArray<ParserNode*>& declarators = static_cast<const AggregateNode*>(statement)->children;
        for (int i = 0; i < declarators.count; ++i)
            if (conditional_operands.Holds(declarators[i])) return declarators[i];
    }
    return statement;
}

// The first split operator of the declaration, in the order of the source.
void HLSL9Translator::RefuseSplitOperator(const ParserNode* declaration) {
    const ParserNode* found = nullptr;
    nArray<const ParserNode*> pending;
    pending.InsertLast(declaration);
    while (pending.count > 0) {
        const ParserNode* node = pending[--pending.count];
        if (!node || !conditional_operands.Holds(node)) continue;
        if (conditional_operands.IsSplit(node)) {
            found = node;
            break;
        }
        for (int i = OperandCount(node) - 1; i >= 0; --i) pending.InsertLast(OperandAt(node, i));
    }
    LogErrorAt(found ? found : declaration,
               nString::Format("a side effect in an operand that '%s' may skip is not supported in a global "
                               "variable's initializer on target '%s'.",
                               found ? SplitOperatorName(found) : "", GetTargetName(target)));
}

void HLSL9Translator::WriteSplitExpressionStatement(const ParserNode* expression) {
    const ParserNode* inner = WithoutParentheses(expression);
    if (!conditional_operands.IsSplit(inner)) {
        HoistOperands(expression);
        WriteStatementExpression(expression);
        Write(";");
        return;
    }
    // Its value is not used: the operator is the "if" alone.
    const OperatorNode* op = AsOperator(inner);
    nString none;
    if (op->op == OP_CONDITIONAL) {
        const OperatorNode* alternatives = AsOperator(op->right);
        WriteSplitTest(op->left, false);
        WriteSplitBranch(none, alternatives->left);
        NextLine();
        Write("else");
        WriteSplitBranch(none, alternatives->right);
        return;
    }
    WriteSplitTest(op->left, op->op == OP_LOGICAL_OR);
    WriteSplitBranch(none, op->right);
}

// Each name of the list gets a declaration of its own, so that what runs
// before an initializer runs after the names before it are set.
void HLSL9Translator::WriteSplitDeclaration(const AggregateNode* list) {
    for (int i = 0; i < list->children.count; ++i) {
        if (i > 0) NextLine();
        ParserNode* declarator = list->children[i];
        if (conditional_operands.Holds(declarator)) HoistOperands(declarator);
        // An array's initializer list is read from its declarator, not
        // written as a node: a copy of the list goes in a copy of the
        // declarator.
        const NodeReplacement* list_copy =
            IsOperatorNode(declarator, OP_ASSIGN) ? FindReplacement(AsOperator(declarator)->right) : nullptr;
        if (list_copy && list_copy->substitute) {
            OperatorNode* copy = new OperatorNode(*AsOperator(declarator));
            copy->right = const_cast<ParserNode*>(list_copy->substitute);
            split_nodes.InsertLast(copy);
            declarator = copy;
        }
        AggregateNode single;
        single.op = OP_DECLARATION_LIST;
        single.type = list->type;
        // Only the first name of a list is the array ("float a[2], b;").
        if (i > 0) single.type.array_size = 0;
        single.children.InsertLast(declarator);
        ProcessVariableSequence(&single);
        Write(";");
    }
}

void HLSL9Translator::WriteSplitLoop(const IterationNode* loop) {
    bool is_for = loop->kind == IterationNode::FOR;
    // The names the header declares end with the loop, as they do where the
    // loop is written as it stands.
    int scope = OpenTextScope();
    // A split initializer runs before the loop, in braces that keep the
    // names it declares the loop's.
    bool initializer_split = is_for && conditional_operands.Holds(loop->initializer);
    if (initializer_split) {
        Write("{");
        ++indentation;
        NextLine();
        if (loop->initializer->node_type == ParserNode::AGGREGATE_NODE)
            WriteSplitDeclaration(static_cast<const AggregateNode*>(loop->initializer));
        else
            WriteSplitExpressionStatement(loop->initializer);
        NextLine();
    }
    IterationNode rest = *loop;
    if (initializer_split) rest.initializer = nullptr;
    bool step_split = is_for && conditional_operands.Holds(loop->increment);
    if (!step_split && !conditional_operands.Holds(loop->condition)) {
        ProcessIterationNode(&rest);
    } else {
        // The first pass runs no step and, in a do-while, no test.
        nString passed;
        if (loop->kind == IterationNode::DO_WHILE || step_split) {
            passed = NewTemporary();
            output->AppendFormatted("bool %s = false;", passed.c_str());
            NextLine();
        }
        if (is_for) {
            rest.condition = nullptr;
            if (step_split) rest.increment = nullptr;
            ProcessForLoop(&rest);
        } else {
            Write("while (true)\n");
        }
        WriteSplitLoopBody(loop, passed);
    }
    if (initializer_split) {
        --indentation;
        NextLine();
        Write("}");
    }
    CloseTextScope(scope);
}

// The test at the top of the pass, after the step of the pass before: a
// "continue" in the body comes back to both.
void HLSL9Translator::WriteSplitLoopBody(const IterationNode* loop, const nString& passed) {
    bool is_do = loop->kind == IterationNode::DO_WHILE;
    AppendIndentation();
    Write("{");
    ++indentation;
    NextLine();
    if (!passed.IsEmpty()) {
        output->AppendFormatted("if (%s)", passed.c_str());
        OpenBranch(true);
        if (is_do)
            WriteLoopExit(loop->condition);
        else
            WriteSplitExpressionStatement(loop->increment);
        CloseBranch(true);
        NextLine();
        output->AppendFormatted("%s = true;", passed.c_str());
    }
    if (!is_do && loop->condition) {
        if (!passed.IsEmpty()) NextLine();
        WriteLoopExit(loop->condition);
    }
    Write("\n");
    const ParserNode* body = loop->body;
    if (body && body->node_type == ParserNode::AGGREGATE_NODE && static_cast<const AggregateNode*>(body)->op == OP_LIST)
        ProcessSequence(static_cast<const AggregateNode*>(body), false);
    else
        ProcessStatement(body, true, true);
    --indentation;
    AppendIndentation();
    Write("}");
}

void HLSL9Translator::WriteLoopExit(const ParserNode* condition) {
    WriteSplitTest(condition, true);
    ++indentation;
    NextLine();
    Write("break;");
    --indentation;
}

void HLSL9Translator::HoistOperands(const ParserNode* node) {
    if (hoisting_depth >= kMaximumNodeDepth) {
        if (succeeded) LogErrorAt(SplitStatementPlace(), "expression is nested too deeply.");
        succeeded = false;
        return;
    }
    ++hoisting_depth;
    // Down the operands that are hoisted last in a loop: a chain of one
    // level is as deep as it is long.
    while (node && !IsTemporary(node)) {
        if (conditional_operands.IsSplit(node)) {
            HoistSplitOperator(AsOperator(node));
            break;
        }
        int last = OperandCount(node) - 1;
        while (last >= 0 && !conditional_operands.Holds(OperandAt(node, last))) --last;
        if (last < 0) break;
        for (int i = 0; i < last; ++i) HoistEarlierOperand(node, i, IsPlaceOperand(node, i));
        node = OperandAt(node, last);
    }
    --hoisting_depth;
}

void HLSL9Translator::HoistEarlierOperand(const ParserNode* parent, int slot, bool place) {
    const ParserNode* node = OperandAt(parent, slot);
    if (!node || IsTemporary(node)) return;
    if (place) {
        // The place is found before the later operands run, as HLSL finds
        // it: its indexes, innermost first, are kept.
        while (IsOperatorNode(node, OP_PARENTHESES)) {
            parent = node;
            node = AsOperator(node)->left;
        }
        if (IsOperatorNode(node, OP_SELECT) || IsOperatorNode(node, OP_SUBSCRIPT)) {
            HoistEarlierOperand(node, 0, true);
            if (IsOperatorNode(node, OP_SUBSCRIPT)) HoistEarlierOperand(node, 1, false);
            return;
        }
        if (node && node->node_type == ParserNode::SYMBOL_NODE) return;
        // Anything else selected from (a call's result) is a value.
    }
    if (IsSteady(node)) return;
    if (conditional_operands.Holds(node)) {
        HoistOperands(node);
        if (IsTemporary(node)) return;
    }
    SaveInTemporary(parent, slot);
}

void HLSL9Translator::HoistSplitOperator(const OperatorNode* node) {
    nString name;
    if (node->op == OP_CONDITIONAL) {
        const OperatorNode* alternatives = AsOperator(node->right);
        name = NewTemporary();
        output->AppendFormatted("%s %s;", GetTypeName(node->type).c_str(), name.c_str());
        NextLine();
        WriteSplitTest(node->left, false);
        WriteSplitBranch(name, alternatives->left);
        NextLine();
        Write("else");
        WriteSplitBranch(name, alternatives->right);
    } else {
        // "a && f() && g()" is ((a && f()) && g()): its links share one
        // temporary, tested before each right operand, innermost first.
        nArray<const OperatorNode*> links;
        links.InsertLast(node);
        const OperatorNode* innermost = node;
        while (IsOperatorNode(innermost->left, node->op) && conditional_operands.IsSplit(innermost->left)) {
            innermost = AsOperator(innermost->left);
            links.InsertLast(innermost);
        }
        HoistOperands(innermost->left);
        name = NewTemporary();
        output->AppendFormatted("bool %s = ", name.c_str());
        ProcessParserNode(innermost->left);
        Write(";");
        for (int i = links.count - 1; i >= 0; --i) {
            NextLine();
            output->AppendFormatted(node->op == OP_LOGICAL_AND ? "if (%s)" : "if (!%s)", name.c_str());
            WriteSplitBranch(name, links[i]->right);
        }
    }
    NextLine();
    ReplaceNode(node, name);
}

void HLSL9Translator::SaveInTemporary(const ParserNode* parent, int slot) {
    const ParserNode* node = OperandAt(parent, slot);
    if (!IsTypedNode(node)) return;
    nString name = NewTemporary();
    output->AppendFormatted("%s %s = ", GetTypeName(static_cast<const TypedNode*>(node)->type).c_str(), name.c_str());
    ProcessParserNode(node);
    Write(";");
    NextLine();
    if (node->node_type == ParserNode::SYMBOL_NODE)
        ReplaceVariableUse(parent, slot, name);
    else
        ReplaceNode(node, name);
}

void HLSL9Translator::ReplaceVariableUse(const ParserNode* parent, int slot, const nString& name) {
    // A parent replaced already is one of the copies made here.
    const NodeReplacement* replacement = FindReplacement(parent);
    ParserNode* copy = const_cast<ParserNode*>(replacement ? replacement->substitute : nullptr);
    if (!copy) {
        copy = CopyOperandHolder(parent);
        split_nodes.InsertLast(copy);
        if (copy->node_type == ParserNode::FUNCTION_CALL_NODE)
            split_nodes.InsertLast(static_cast<FunctionNode*>(copy)->children[0]);
        ReplaceNode(parent, nString(), copy);
    }
    // The placeholder keeps the variable's type for the rewrites that look
    // at operand types; it is written as the temporary's name.
    SymbolNode* placeholder = new SymbolNode;
    placeholder->type = static_cast<const TypedNode*>(OperandAt(parent, slot))->type;
    split_nodes.InsertLast(placeholder);
    ReplaceNode(placeholder, name);
    SetOperand(copy, slot, placeholder);
}

bool HLSL9Translator::IsTemporary(const ParserNode* node) const {
    const NodeReplacement* replacement = FindReplacement(node);
    return replacement && !replacement->substitute;
}

nString HLSL9Translator::NewTemporary() {
    return nString::Format("%s%i", kConditionalTemporaryPrefix, temporary_count++);
}

void HLSL9Translator::WriteSplitTest(const ParserNode* condition, bool negated) {
    HoistOperands(condition);
    // A condition that is a temporary now reads as one.
    const ParserNode* inner = WithoutParentheses(condition);
    if (IsTemporary(inner)) condition = inner;
    bool parentheses = negated && !IsTemporary(condition) && !BindsAsTightlyAsNot(condition);
    Write(negated ? (parentheses ? "if (!(" : "if (!") : "if (");
    ProcessParserNode(condition);
    Write(parentheses ? "))" : ")");
}

void HLSL9Translator::WriteSplitBranch(const nString& temporary, const ParserNode* value) {
    bool braces = conditional_operands.Holds(value);
    OpenBranch(braces);
    if (temporary.IsEmpty()) {
        WriteSplitExpressionStatement(value);
    } else {
        HoistOperands(value);
        output->AppendFormatted("%s = ", temporary.c_str());
        ProcessParserNode(value);
        Write(";");
    }
    CloseBranch(braces);
}

void HLSL9Translator::OpenBranch(bool braces) {
    if (braces) {
        NextLine();
        Write("{");
    }
    ++indentation;
    NextLine();
}

void HLSL9Translator::CloseBranch(bool braces) {
    --indentation;
    if (!braces) return;
    NextLine();
    Write("}");
}

void HLSL9Translator::NextLine() {
    Write("\n");
    AppendIndentation();
}

}  // namespace ShaderTool
