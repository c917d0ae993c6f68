#include "shadertool/translate/tests/draw/random_program_checks.h"

#include <functional>

namespace ShaderTool {
namespace draw {

namespace {

bool IsIncrement(const Expr& e) {
    return (e.kind == ExprKind::PREFIX || e.kind == ExprKind::POSTFIX) && (e.text == "++" || e.text == "--");
}

void Add(Effects* into, const Effects& from) {
    into->reads.insert(from.reads.begin(), from.reads.end());
    into->writes.insert(from.writes.begin(), from.writes.end());
}

bool Meet(const std::set<int>& a, const std::set<int>& b) {
    for (int x : a)
        if (b.count(x)) return true;
    return false;
}

// The expressions a target evaluates besides the variable it names: the
// indexes on the way.
void TargetIndexes(const Expr& target, std::vector<const Expr*>* indexes) {
    if (target.kind == ExprKind::INDEX) {
        TargetIndexes(*target.operands[0], indexes);
        indexes->push_back(target.operands[1].get());
    } else if (target.kind == ExprKind::SWIZZLE) {
        TargetIndexes(*target.operands[0], indexes);
    }
}

template <typename Visit>
void ForEachStmt(const Stmt& s, const Visit& visit) {
    visit(s);
    for (const auto& name : s.more) ForEachStmt(*name, visit);
    if (s.init) ForEachStmt(*s.init, visit);
    for (const auto& b : s.body) ForEachStmt(*b, visit);
    for (const auto& b : s.orelse) ForEachStmt(*b, visit);
}

// Every statement of the program: the globals' declarations, then each
// function's, outer ones first.
template <typename Visit>
void ForEachStmt(const Program& program, const Visit& visit) {
    for (const auto& s : program.initializers) ForEachStmt(*s, visit);
    for (const Function& f : program.functions)
        for (const auto& s : f.body) ForEachStmt(*s, visit);
}

// The expressions a statement holds itself, not those of the statements
// within it.
template <typename Visit>
void ForEachOwnExpr(const Stmt& s, const Visit& visit) {
    for (const Expr* e : {s.expr.get(), s.step.get()})
        if (e) visit(*e);
    for (const auto& item : s.items) visit(*item);
}

template <typename Visit>
void ForEachExpr(const Stmt& s, const Visit& visit) {
    ForEachStmt(s, [&](const Stmt& t) { ForEachOwnExpr(t, visit); });
}

template <typename Visit>
void ForEachExpr(const Program& program, const Visit& visit) {
    ForEachStmt(program, [&](const Stmt& t) { ForEachOwnExpr(t, visit); });
}

// Visits every node below and at `e`, parents first; stops at the first true.
bool AnyNode(const Expr& e, const std::function<bool(const Expr&)>& visit) {
    if (visit(e)) return true;
    for (const auto& o : e.operands)
        if (AnyNode(*o, visit)) return true;
    return false;
}


// What a compiler may work out before the shader runs: literals, and
// operators on them; a ?:, && or || whose condition is such picks its
// operand then, so that `true ? 4 : i` is 4 to the compiler.
bool Foldable(const Expr& e) {
    switch (e.kind) {
    case ExprKind::LITERAL: return true;
    // A random expression's tree is not known here: taken as foldable.
    case ExprKind::EMBEDDED: return true;
    case ExprKind::VARIABLE:
    case ExprKind::CONSTANT:
    case ExprKind::CALL:
    case ExprKind::ASSIGN: return false;
    case ExprKind::CONDITIONAL:
        return Foldable(*e.operands[0]) && (Foldable(*e.operands[1]) || Foldable(*e.operands[2]));
    case ExprKind::BINARY:
        if (e.text == "&&" || e.text == "||") return Foldable(*e.operands[0]);
        break;
    case ExprKind::PREFIX:
    case ExprKind::POSTFIX:
        if (e.text == "++" || e.text == "--") return false;
        break;
    default: break;
    }
    for (const auto& o : e.operands)
        if (!Foldable(*o)) return false;
    return true;
}

bool IndexesArray(const Program& program, const Expr& node) {
    if (node.kind == ExprKind::CONSTANT) return true;
    const Expr& base = *node.operands[0];
    return base.kind == ExprKind::VARIABLE && program.variables[static_cast<size_t>(base.variable)].count > 0;
}

int IndexRange(const Program& program, const Expr& node) {
    if (node.kind == ExprKind::CONSTANT) return kConstantArrayCount;
    const Expr& base = *node.operands[0];
    if (base.kind == ExprKind::VARIABLE && program.variables[static_cast<size_t>(base.variable)].count > 0)
        return program.variables[static_cast<size_t>(base.variable)].count;
    return base.type.size;
}

// Whether `test` finds a fault at a node of the program: the first one in
// the program's order, parents before their operands.
bool FindFirst(const Program& program, Fault* fault, const std::function<bool(const Expr&, Fault*)>& test) {
    bool found = false;
    ForEachExpr(program, [&](const Expr& root) {
        if (!found) found = AnyNode(root, [&](const Expr& e) { return test(e, fault); });
    });
    return found;
}

bool Blame(const Expr* node, const char* why, Fault* fault) {
    if (!node) return false;
    fault->node = node;
    fault->why = why;
    return true;
}

}  // namespace

int TargetVariable(const Expr& target) {
    const Expr* e = &target;
    while (e->kind == ExprKind::INDEX || e->kind == ExprKind::SWIZZLE) e = e->operands[0].get();
    return e->kind == ExprKind::VARIABLE ? e->variable : -1;
}

ProgramEffects::ProgramEffects(const Program& program) {
    // Callees come before their callers.
    for (size_t f = 0; f < program.functions.size(); ++f) {
        Effects all;
        for (const auto& s : program.functions[f].body) ForEachExpr(*s, [&](const Expr& e) { Add(&all, Of(e)); });
        Effects globals;
        for (int v : all.reads)
            if (program.variables[static_cast<size_t>(v)].owner < 0) globals.reads.insert(v);
        for (int v : all.writes)
            if (program.variables[static_cast<size_t>(v)].owner < 0) globals.writes.insert(v);
        functions.push_back(globals);
    }
}

Effects ProgramEffects::Of(const Expr& e) const {
    Effects effects;
    if (e.kind == ExprKind::VARIABLE) effects.reads.insert(e.variable);
    if (e.kind == ExprKind::CALL && static_cast<size_t>(e.function) < functions.size()) Add(&effects, OfFunction(e.function));
    if (e.kind == ExprKind::ASSIGN || IsIncrement(e)) {
        int target = TargetVariable(*e.operands[0]);
        effects.writes.insert(target);
        effects.reads.insert(target);
    }
    for (const auto& o : e.operands) Add(&effects, Of(*o));
    return effects;
}

bool HasSkippableSideEffect(const ProgramEffects& effects, const Expr& expression) {
    return AnyNode(expression, [&](const Expr& e) {
        bool logical = e.kind == ExprKind::BINARY && (e.text == "&&" || e.text == "||");
        if (logical) return effects.HasSideEffects(*e.operands[1]);
        if (e.kind != ExprKind::CONDITIONAL) return false;
        return effects.HasSideEffects(*e.operands[1]) || effects.HasSideEffects(*e.operands[2]);
    });
}

bool IsConstantExpression(const Expr& e) {
    switch (e.kind) {
    case ExprKind::LITERAL: return true;
    case ExprKind::EMBEDDED: return e.text.find("constants.") == std::string::npos;
    case ExprKind::VARIABLE:
    case ExprKind::CONSTANT:
    case ExprKind::CALL: return false;
    default: break;
    }
    for (const auto& o : e.operands)
        if (!IsConstantExpression(*o)) return false;
    return true;
}

namespace {

// How each function reaches a write of a global: the calls down to one
// (0 for a write of its own, -1 for none), and whether every write it
// reaches is of an element or a component of a global.
struct Reach {
    int depth = -1;
    bool elements_only = true;
    bool writes_itself = false;
    std::set<int> callees;
};

bool WritesAnElement(const Expr& target) {
    for (const Expr* e = &target; e->kind == ExprKind::INDEX || e->kind == ExprKind::SWIZZLE; e = e->operands[0].get())
        if (e->kind == ExprKind::INDEX) return true;
    return false;
}

std::vector<Reach> ReachOfFunctions(const Program& program) {
    std::vector<Reach> reach;
    for (const Function& f : program.functions) {
        Reach r;
        for (const auto& s : f.body)
            ForEachExpr(*s, [&](const Expr& root) {
                AnyNode(root, [&](const Expr& e) {
                    if (e.kind == ExprKind::CALL) r.callees.insert(e.function);
                    if (e.kind != ExprKind::ASSIGN && !IsIncrement(e)) return false;
                    int target = TargetVariable(*e.operands[0]);
                    if (target < 0 || program.variables[static_cast<size_t>(target)].owner >= 0) return false;
                    r.writes_itself = true;
                    r.elements_only = r.elements_only && WritesAnElement(*e.operands[0]);
                    return false;
                });
            });
        if (r.writes_itself) r.depth = 0;
        // Callees come before their callers.
        for (int c : r.callees) {
            const Reach& callee = reach[static_cast<size_t>(c)];
            if (callee.depth < 0) continue;
            if (r.depth < 0 || callee.depth + 1 < r.depth) r.depth = callee.depth + 1;
            r.elements_only = r.elements_only && callee.elements_only;
        }
        reach.push_back(r);
    }
    return reach;
}

// The operands of the expression that &&, || or ?: may skip.
void ForEachSkippable(const Expr& expression, const std::function<void(const Expr&)>& visit) {
    AnyNode(expression, [&](const Expr& e) {
        if (e.kind == ExprKind::BINARY && (e.text == "&&" || e.text == "||")) visit(*e.operands[1]);
        if (e.kind == ExprKind::CONDITIONAL) visit(*e.operands[1]), visit(*e.operands[2]);
        return false;
    });
}

bool BeginsWithConstructor(const Expr& e) {
    const Expr* first = &e;
    while (first->kind == ExprKind::BINARY || first->kind == ExprKind::ASSIGN || first->kind == ExprKind::INDEX ||
           first->kind == ExprKind::SWIZZLE || first->kind == ExprKind::POSTFIX || first->kind == ExprKind::CONDITIONAL)
        first = first->operands[0].get();
    return first->kind == ExprKind::CONSTRUCT;
}

void FindCallForms(const Program& program, ProgramForms* forms) {
    std::vector<Reach> reach = ReachOfFunctions(program);
    ForEachExpr(program, [&](const Expr& root) {
        ForEachSkippable(root, [&](const Expr& operand) {
            AnyNode(operand, [&](const Expr& e) {
                if (e.kind != ExprKind::CALL) return false;
                const Reach& r = reach[static_cast<size_t>(e.function)];
                forms->deep_call = forms->deep_call || r.depth >= 2;
                forms->element_call = forms->element_call || (r.depth >= 0 && r.elements_only);
                return false;
            });
        });
    });
    for (size_t callee = 0; callee < reach.size(); ++callee) {
        if (reach[callee].depth < 0) continue;
        bool writing_caller = false;
        for (size_t f = 0; f < reach.size(); ++f) {
            if (!reach[f].callees.count(static_cast<int>(callee))) continue;
            if (writing_caller && !reach[f].writes_itself) forms->shared_callee = true;
            writing_caller = writing_caller || reach[f].writes_itself;
        }
    }
}

void FindStatementForms(const Program& program, const ProgramEffects& effects, ProgramForms* forms) {
    ForEachStmt(program, [&](const Stmt& s) {
        if (s.kind == StmtKind::DECLARE && !s.items.empty() && !s.more.empty()) forms->array_first_declaration = true;
        if (s.kind == StmtKind::FOR && !s.init->items.empty()) forms->array_in_for_header = true;
        if (s.kind != StmtKind::EXPRESSION) return;
        const Expr& e = *s.expr;
        if (BeginsWithConstructor(e)) forms->leading_constructor = true;
        bool logical = e.kind == ExprKind::BINARY && (e.text == "&&" || e.text == "||");
        if (logical && effects.HasSideEffects(*e.operands[1]) && BeginsWithConstructor(*e.operands[1]))
            forms->skipped_constructor = true;
        bool split = e.kind == ExprKind::CONDITIONAL &&
                     (effects.HasSideEffects(*e.operands[1]) || effects.HasSideEffects(*e.operands[2]));
        if (split && (BeginsWithConstructor(*e.operands[1]) || BeginsWithConstructor(*e.operands[2])))
            forms->skipped_constructor = true;
    });
}

}  // namespace

std::vector<int> SideEffectDepths(const Program& program) {
    std::vector<int> depths;
    for (const Reach& r : ReachOfFunctions(program)) depths.push_back(r.depth);
    return depths;
}

ProgramForms FormsOf(const Program& program) {
    ProgramEffects effects(program);
    ProgramForms forms;
    ForEachExpr(program, [&](const Expr& root) {
        forms.skippable_side_effect = forms.skippable_side_effect || HasSkippableSideEffect(effects, root);
        AnyNode(root, [&](const Expr& e) {
            if (e.kind != ExprKind::ASSIGN || !effects.HasSideEffects(*e.operands[0])) return false;
            if (e.text == "%=") forms.remainder_target = true;
            if (e.text == "*=" && e.operands[1]->type.matrix) forms.matrix_product_target = true;
            return false;
        });
    });
    FindCallForms(program, &forms);
    FindStatementForms(program, effects, &forms);
    return forms;
}

void FormCounts::Add(const Program& program) {
    ProgramForms forms = FormsOf(program);
    skippable_side_effect += forms.skippable_side_effect;
    matrix_product_target += forms.matrix_product_target;
    remainder_target += forms.remainder_target;
    deep_call += forms.deep_call;
    element_call += forms.element_call;
    shared_callee += forms.shared_callee;
    array_first_declaration += forms.array_first_declaration;
    array_in_for_header += forms.array_in_for_header;
    leading_constructor += forms.leading_constructor;
    skipped_constructor += forms.skipped_constructor;
}

bool FindLiteralFault(const Program& program, Fault* fault) {
    return FindFirst(program, fault, [&](const Expr& e, Fault* f) {
        if (e.kind == ExprKind::BUILTIN && (e.text == "all" || e.text == "any") && Foldable(*e.operands[0]))
            return Blame(&e, "all() or any() of what a compiler works out", f);
        if (e.kind != ExprKind::INDEX && e.kind != ExprKind::CONSTANT) return false;
        const Expr& index = *e.operands.back();
        bool literal = index.kind == ExprKind::LITERAL;
        if (!IndexesArray(program, e) && !literal)
            return Blame(&index, "an index into a vector or a matrix that is not a literal", f);
        if (!Foldable(index)) return false;
        bool in_range =
            index.kind == ExprKind::LITERAL && index.value[0] >= 0 && index.value[0] < IndexRange(program, e);
        return !in_range && Blame(&index, "an index a compiler works out is not a literal within range", f);
    });
}

bool FindPostfixInTargetFault(const Program& program, Fault* fault) {
    return FindFirst(program, fault, [&](const Expr& e, Fault* f) {
        if (e.kind != ExprKind::ASSIGN && !IsIncrement(e)) return false;
        std::vector<const Expr*> indexes;
        TargetIndexes(*e.operands[0], &indexes);
        for (const Expr* index : indexes)
            if (AnyNode(*index, [](const Expr& x) { return x.kind == ExprKind::POSTFIX; }))
                return Blame(index, "a postfix ++ or -- in a target's index", f);
        return false;
    });
}

bool FindOrderFault(const Program& program, Fault* fault) {
    ProgramEffects effects(program);
    // Two operands evaluated in an order left open: the first of them that
    // writes what the other reads or writes.
    auto clash = [&](const Expr& a, const Expr& b) -> const Expr* {
        Effects ea = effects.Of(a), eb = effects.Of(b);
        if (Meet(ea.writes, eb.reads) || Meet(ea.writes, eb.writes)) return &a;
        if (Meet(eb.writes, ea.reads)) return &b;
        return nullptr;
    };
    auto pairs = [&](const std::vector<const Expr*>& operands) -> const Expr* {
        for (size_t i = 0; i < operands.size(); ++i)
            for (size_t j = i + 1; j < operands.size(); ++j)
                if (const Expr* e = clash(*operands[i], *operands[j])) return e;
        return nullptr;
    };
    auto check = [&](const Expr& e) -> const Expr* {
        if (e.kind == ExprKind::ASSIGN || IsIncrement(e)) {
            // The target's variable, written here, is neither written by its
            // own indexes nor by the value; the indexes and the value leave
            // each other alone.
            int target = TargetVariable(*e.operands[0]);
            std::vector<const Expr*> indexes;
            TargetIndexes(*e.operands[0], &indexes);
            for (const Expr* index : indexes)
                if (effects.Of(*index).writes.count(target)) return index;
            if (e.kind != ExprKind::ASSIGN) return nullptr;
            const Expr& value = *e.operands[1];
            if (effects.Of(value).writes.count(target)) return &value;
            for (const Expr* index : indexes)
                if (const Expr* c = clash(*index, value)) return c;
            return nullptr;
        }
        // &&, || and ?: evaluate their operands in order.
        bool ordered = e.kind == ExprKind::CONDITIONAL || (e.kind == ExprKind::BINARY && (e.text == "&&" || e.text == "||"));
        if (ordered) return nullptr;
        std::vector<const Expr*> operands;
        for (const auto& o : e.operands) operands.push_back(o.get());
        return pairs(operands);
    };
    if (FindFirst(program, fault, [&](const Expr& e, Fault* f) {
            return Blame(check(e), "an operand writes what another one of its operator reads or writes", f);
        }))
        return true;
    // An initializer list's items are one operator's operands too.
    const Expr* item = nullptr;
    ForEachStmt(program, [&](const Stmt& t) {
        std::vector<const Expr*> items;
        for (const auto& i : t.items) items.push_back(i.get());
        if (!item) item = pairs(items);
    });
    return Blame(item, "an item of an initializer list writes what another one reads or writes", fault);
}

}  // namespace draw
}  // namespace ShaderTool
