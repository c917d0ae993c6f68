#include "shadertool/translate/conditional_operands.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "shadertool/frontend/builtin_functions.h"
#include "shadertool/frontend/name_index.h"

namespace ShaderTool {

namespace {

typedef std::less<const ParserNode*> AddressOrder;

void SortByAddress(nArray<const ParserNode*>& nodes) {
    std::sort(nodes.items, nodes.items + nodes.count, AddressOrder());
}

bool ContainsAddress(const nArray<const ParserNode*>& sorted, const ParserNode* node) {
    return sorted.count > 0 && std::binary_search(sorted.items, sorted.items + sorted.count, node, AddressOrder());
}

// The children of a node of any kind: the operands of an operator, the
// arguments of a call (through its argument list), the items of a list,
// the parts of a statement.
int ChildCount(const ParserNode* node) {
    switch (node->node_type) {
    case ParserNode::AGGREGATE_NODE:
    case ParserNode::FUNCTION_DEFINITION_NODE:
    case ParserNode::FUNCTION_CALL_NODE: return static_cast<const AggregateNode*>(node)->children.count;
    case ParserNode::OPERATOR_NODE: return 2;
    case ParserNode::SELECTION_NODE: return 3;
    case ParserNode::ITERATION_NODE: return 4;
    case ParserNode::JUMP_NODE: return 1;
    default: return 0;
    }
}

const ParserNode* Child(const ParserNode* node, int index) {
    switch (node->node_type) {
    case ParserNode::AGGREGATE_NODE:
    case ParserNode::FUNCTION_DEFINITION_NODE:
    case ParserNode::FUNCTION_CALL_NODE: return static_cast<const AggregateNode*>(node)->children[index];
    case ParserNode::OPERATOR_NODE: {
        const OperatorNode* op = static_cast<const OperatorNode*>(node);
        return index == 0 ? op->left : op->right;
    }
    case ParserNode::SELECTION_NODE: {
        const SelectionNode* selection = static_cast<const SelectionNode*>(node);
        const ParserNode* parts[] = {selection->condition, selection->then_branch, selection->else_branch};
        return parts[index];
    }
    case ParserNode::ITERATION_NODE: {
        const IterationNode* loop = static_cast<const IterationNode*>(node);
        const ParserNode* parts[] = {loop->initializer, loop->condition, loop->increment, loop->body};
        return parts[index];
    }
    case ParserNode::JUMP_NODE: return static_cast<const JumpNode*>(node)->operand;
    default: return nullptr;
    }
}

void Push(const ParserNode* child, nArray<const ParserNode*>& pending) {
    if (!child || child->node_type == ParserNode::SYMBOL_NODE || child->node_type == ParserNode::LITERAL_NODE) return;
    if (pending.count == pending.capacity) pending.SetMaximumSize(pending.capacity > 0 ? 2 * pending.capacity : 64);
    pending.items[pending.count++] = child;
}

// Its children on the stack, the first on top; of the leaves, which have
// none, nothing. Every node of a tree passes here once a look.
void PushChildren(const ParserNode* node, nArray<const ParserNode*>& pending) {
    switch (node->node_type) {
    case ParserNode::AGGREGATE_NODE:
    case ParserNode::FUNCTION_DEFINITION_NODE:
    case ParserNode::FUNCTION_CALL_NODE: {
        const nArray<ParserNode*>& children = static_cast<const AggregateNode*>(node)->children;
        for (int i = children.count - 1; i >= 0; --i) Push(children[i], pending);
        break;
    }
    case ParserNode::OPERATOR_NODE:
        Push(static_cast<const OperatorNode*>(node)->right, pending);
        Push(static_cast<const OperatorNode*>(node)->left, pending);
        break;
    case ParserNode::SELECTION_NODE:
        Push(static_cast<const SelectionNode*>(node)->else_branch, pending);
        Push(static_cast<const SelectionNode*>(node)->then_branch, pending);
        Push(static_cast<const SelectionNode*>(node)->condition, pending);
        break;
    case ParserNode::ITERATION_NODE:
        Push(static_cast<const IterationNode*>(node)->body, pending);
        Push(static_cast<const IterationNode*>(node)->increment, pending);
        Push(static_cast<const IterationNode*>(node)->condition, pending);
        Push(static_cast<const IterationNode*>(node)->initializer, pending);
        break;
    case ParserNode::JUMP_NODE: Push(static_cast<const JumpNode*>(node)->operand, pending); break;
    default: break;
    }
}

bool IsUserCall(const ParserNode* node) {
    return node->node_type == ParserNode::FUNCTION_CALL_NODE && !static_cast<const FunctionNode*>(node)->built_in;
}

// The variable an assignment's target writes into: the symbol under its
// members, elements and parentheses.
const ParserNode* WrittenVariable(const ParserNode* target) {
    while (IsOperatorNode(target, OP_PARENTHESES) || IsOperatorNode(target, OP_SELECT) || IsOperatorNode(target, OP_SUBSCRIPT))
        target = static_cast<const OperatorNode*>(target)->left;
    return target && target->node_type == ParserNode::SYMBOL_NODE ? target : nullptr;
}

// The user functions of a tree, each with whether a call of it has a side
// effect: it writes a global variable or discards, itself or through the
// functions it calls. The front end refuses recursion; the walk would end
// on it all the same, as each function is marked once.
class UserFunctions {
public:
    explicit UserFunctions(const AggregateNode* root) {
        FindDefinitionsAndGlobals(root);
        nArray<int> callers, callees;
        for (int f = 0; f < functions.count; ++f) FindDirectSideEffect(f, callers, callees);
        SpreadToCallers(callers, callees);
    }
    UserFunctions(const UserFunctions&) = delete;
    UserFunctions& operator=(const UserFunctions&) = delete;

    bool CallHasSideEffect(const FunctionNode* call) const {
        int index = IndexOf(call);
        // A call of no function of the tree cannot be looked into.
        return index < 0 || side_effect[index];
    }

private:
    // The definition a call reaches: the front end converts each argument
    // to its parameter's type, so the call has the definition's key.
    int IndexOf(const FunctionNode* call) const {
        nString key = GetMangledFunctionName(call->name, call);
        return by_key.Find(NameIndex::Hash(key.c_str(), strlen(key.c_str())),
                           [&](int index) { return functions[index]->mangled_name == key; });
    }

    void FindDefinitionsAndGlobals(const AggregateNode* root) {
        if (!root) return;
        bool list = root->op == OP_LIST;
        for (int i = 0; i < (list ? root->children.count : 1); ++i) {
            const ParserNode* item = list ? root->children[i] : root;
            if (!item) continue;
            if (item->node_type == ParserNode::FUNCTION_DEFINITION_NODE) AddDefinition(static_cast<const FunctionNode*>(item));
            if (item->node_type != ParserNode::AGGREGATE_NODE) continue;
            // A global declaration's items: its symbols, or their initializers.
            const AggregateNode* declaration = static_cast<const AggregateNode*>(item);
            for (int j = 0; j < declaration->children.count; ++j) {
                const ParserNode* declared = declaration->children[j];
                if (IsOperatorNode(declared, OP_ASSIGN)) declared = static_cast<const OperatorNode*>(declared)->left;
                if (declared) globals.InsertLast(declared);
            }
        }
        SortByAddress(globals);
    }

    // A function declared by a prototype stands in the tree at the
    // prototype's place too, with the definition's body.
    void AddDefinition(const FunctionNode* function) {
        if (function->children.count < 2 || !function->children[1] || IndexOf(function) >= 0) return;
        const char* key = function->mangled_name.c_str();
        by_key.Insert(NameIndex::Hash(key, strlen(key)), functions.count);
        functions.InsertLast(function);
        side_effect.InsertLast(0);
    }

    void FindDirectSideEffect(int f, nArray<int>& callers, nArray<int>& callees) {
        nArray<const ParserNode*> pending;
        pending.InsertLast(functions[f]->children[1]);
        while (pending.count > 0) {
            const ParserNode* node = pending[--pending.count];
            if (!node) continue;
            if (node->node_type == ParserNode::OPERATOR_NODE) {
                const OperatorNode* op = static_cast<const OperatorNode*>(node);
                if (ModifiesLeftOperand(op->op) && ContainsAddress(globals, WrittenVariable(op->left))) side_effect[f] = 1;
            } else if (node->node_type == ParserNode::JUMP_NODE && static_cast<const JumpNode*>(node)->op == OP_DISCARD) {
                side_effect[f] = 1;
            } else if (IsUserCall(node)) {
                int callee = IndexOf(static_cast<const FunctionNode*>(node));
                if (callee < 0) side_effect[f] = 1;
                callers.InsertLast(f);
                callees.InsertLast(callee);
            }
            PushChildren(node, pending);
        }
    }

    // A function that calls one with a side effect has one: from each such
    // function to its callers, each function marked once and each call
    // followed once (the calls grouped by callee, as a counting sort).
    void SpreadToCallers(const nArray<int>& callers, const nArray<int>& callees) {
        nArray<int> first = Filled(functions.count + 1);
        for (int i = 0; i < callees.count; ++i)
            if (callees[i] >= 0) first[callees[i] + 1] += 1;
        for (int f = 0; f < functions.count; ++f) first[f + 1] += first[f];
        nArray<int> placed = Filled(functions.count);
        nArray<int> by_callee = Filled(first[functions.count]);
        for (int i = 0; i < callees.count; ++i)
            if (callees[i] >= 0) by_callee[first[callees[i]] + placed[callees[i]]++] = callers[i];
        nArray<int> marked;
        for (int f = 0; f < functions.count; ++f)
            if (side_effect[f]) marked.InsertLast(f);
        while (marked.count > 0) {
            int callee = marked[--marked.count];
            for (int i = first[callee]; i < first[callee + 1]; ++i) {
                int caller = by_callee[i];
                if (side_effect[caller]) continue;
                side_effect[caller] = 1;
                marked.InsertLast(caller);
            }
        }
    }

    static nArray<int> Filled(int count) {
        nArray<int> list;
        for (int i = 0; i < count; ++i) list.InsertLast(0);
        return list;
    }

    nArray<const FunctionNode*> functions;
    NameIndex by_key;
    nArray<char> side_effect;
    nArray<const ParserNode*> globals;  // the declared symbols, in address order
};

bool IsConditionalOperator(const ParserNode* node) {
    return IsOperatorNode(node, OP_LOGICAL_AND) || IsOperatorNode(node, OP_LOGICAL_OR) || IsOperatorNode(node, OP_CONDITIONAL);
}

// Whether the expression assigns or calls a user function: only then may it
// have a side effect.
bool MayHaveSideEffect(const ParserNode* expression) {
    nArray<const ParserNode*> pending;
    if (expression) pending.InsertLast(expression);
    while (pending.count > 0) {
        const ParserNode* node = pending[--pending.count];
        if (IsUserCall(node)) return true;
        if (node->node_type == ParserNode::OPERATOR_NODE && ModifiesLeftOperand(static_cast<const OperatorNode*>(node)->op))
            return true;
        PushChildren(node, pending);
    }
    return false;
}

// Whether an operand of the tree that may be skipped may have a side effect:
// a quick look that spares nearly every tree the close one.
bool MayHaveSplitOperator(const AggregateNode* root) {
    nArray<const ParserNode*> pending;
    pending.InsertLast(root);
    while (pending.count > 0) {
        const ParserNode* node = pending[--pending.count];
        if (IsConditionalOperator(node) && MayHaveSideEffect(static_cast<const OperatorNode*>(node)->right)) return true;
        PushChildren(node, pending);
    }
    return false;
}

// A node being walked: what its children walked so far have.
struct Visit {
    const ParserNode* node;
    int next_child;
    bool side_effect;
    bool holds;
    bool last_child_side_effect;
};

}  // namespace

void ConditionalOperands::Clear() {
    split.count = 0;
    holding.count = 0;
}

// One walk, children before their node, along a stack of its own: a chain
// of operators of one level is as deep as it is long. The user functions
// are looked into at the first call of one.
void ConditionalOperands::Find(const AggregateNode* root) {
    Clear();
    if (!root || !MayHaveSplitOperator(root)) return;
    const UserFunctions* functions = nullptr;
    nArray<Visit> walk;
    walk.InsertLast(Visit{root, 0, false, false, false});
    while (walk.count > 0) {
        Visit& top = walk[walk.count - 1];
        if (top.next_child < ChildCount(top.node)) {
            const ParserNode* child = Child(top.node, top.next_child++);
            top.last_child_side_effect = false;
            if (child) walk.InsertLast(Visit{child, 0, false, false, false});
            continue;
        }
        Visit done = top;
        walk.count -= 1;
        const ParserNode* node = done.node;
        if (node->node_type == ParserNode::OPERATOR_NODE && ModifiesLeftOperand(static_cast<const OperatorNode*>(node)->op))
            done.side_effect = true;
        if (IsUserCall(node)) {
            if (!functions) functions = new UserFunctions(root);
            if (functions->CallHasSideEffect(static_cast<const FunctionNode*>(node))) done.side_effect = true;
        }
        // The last operand of "&&" and "||" is the right one, of "?:" the
        // ":" that holds both alternatives.
        if (IsConditionalOperator(node) && done.last_child_side_effect) {
            split.InsertLast(node);
            done.holds = true;
        }
        if (done.holds) holding.InsertLast(node);
        if (walk.count == 0) break;
        Visit& parent = walk[walk.count - 1];
        parent.side_effect = parent.side_effect || done.side_effect;
        parent.holds = parent.holds || done.holds;
        parent.last_child_side_effect = done.side_effect;
    }
    delete functions;
    SortByAddress(split);
    SortByAddress(holding);
}

bool IsOperatorNode(const ParserNode* node, Operator op) {
    return node && node->node_type == ParserNode::OPERATOR_NODE && static_cast<const OperatorNode*>(node)->op == op;
}

bool ConditionalOperands::IsSplit(const ParserNode* node) const { return ContainsAddress(split, node); }

bool ConditionalOperands::Holds(const ParserNode* node) const { return ContainsAddress(holding, node); }

}  // namespace ShaderTool
