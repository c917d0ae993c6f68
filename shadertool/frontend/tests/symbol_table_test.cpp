// The symbol and structure tables, which hash their names: whatever the
// index does, a look-up must give what a search in declaration order gives.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "shadertool/frontend/symbol_table.h"

namespace ShaderTool {
namespace {

// The symbol table as a plain search: the first visible symbol of a name.
struct PlainSymbols {
    std::vector<SymbolNode*> symbols;
    std::vector<int> frames;
    SymbolNode* Find(const std::string& name) const {
        for (SymbolNode* symbol : symbols)
            if (name == symbol->name.c_str()) return symbol;
        return nullptr;
    }
};

TEST(SymbolTable, TheFirstVisibleSymbolOfANameIsFound) {
    std::deque<SymbolNode> nodes;
    auto symbol = [&](const char* name) {
        nodes.emplace_back();
        nodes.back().name = name;
        return &nodes.back();
    };
    SymbolTable table;
    table.PushFrame();
    SymbolNode* outer = symbol("x");
    table.Add(outer);
    table.PushFrame();
    SymbolNode* inner = symbol("x");  // as main's "input" after a constant of that name
    table.Add(inner);
    table.Add(symbol("y"));
    EXPECT_EQ(table.Find("x"), outer);
    table.PopFrame();
    EXPECT_EQ(table.Find("x"), outer) << "the inner x leaves; the outer one stays";
    EXPECT_EQ(table.Find("y"), nullptr);
    table.PushFrame();
    SymbolNode* again = symbol("y");
    table.Add(again);
    EXPECT_EQ(table.Find("y"), again) << "a name is free again once its frame closed";
    EXPECT_EQ(table.Find(nullptr), nullptr);
    table.Clear();
    EXPECT_EQ(table.Find("x"), nullptr);
    EXPECT_EQ(table.SymbolCount(), 0);
    EXPECT_EQ(table.FrameCount(), 0);
}

// Frames opened and closed at random, with names from a small set (so that
// names repeat within and across frames) and names of their own (so that
// the index grows past its first sizes and shrinks back).
TEST(SymbolTable, LookUpsMatchASearchInDeclarationOrder) {
    const char* const repeated[] = {"x", "y", "xy", "input", "output", "f", "v1", "v10"};
    std::mt19937 random(3113);
    std::deque<SymbolNode> nodes;
    SymbolTable table;
    PlainSymbols plain;
    for (int step = 0; step < 6000; ++step) {
        unsigned roll = random() % 20;
        if (roll < 2) {
            table.PushFrame();
            plain.frames.push_back(0);
        } else if (roll < 4) {
            table.PopFrame();
            if (!plain.frames.empty()) {
                plain.symbols.resize(plain.symbols.size() - static_cast<size_t>(plain.frames.back()));
                plain.frames.pop_back();
            }
        } else if (roll == 4 && step % 7 == 0) {
            table.Clear();
            plain = PlainSymbols();
        } else {
            nodes.emplace_back();
            nodes.back().name = random() % 3 == 0 ? nString(repeated[random() % 8])
                                                  : nString::Format("v%d", static_cast<int>(random() % 400));
            table.Add(&nodes.back());
            plain.symbols.push_back(&nodes.back());
            if (!plain.frames.empty()) plain.frames.back() += 1;
        }
        ASSERT_EQ(table.SymbolCount(), static_cast<int>(plain.symbols.size())) << step;
        ASSERT_EQ(table.FrameCount(), static_cast<int>(plain.frames.size())) << step;
        for (const char* name : repeated) ASSERT_EQ(table.Find(name), plain.Find(name)) << step << " " << name;
        for (int i = 0; i < 400; i += 37) {
            nString name = nString::Format("v%d", i);
            ASSERT_EQ(table.Find(name.c_str()), plain.Find(name.c_str())) << step << " " << name.c_str();
        }
    }
}

TEST(StructureTable, MembersKeepTheirOrderAndAreFoundByName) {
    StructureTable table;
    const int count = 3000;  // enough to grow the index several times
    for (int i = 0; i < count; ++i)
        table.SetMember(StructureTable::kConstants, nString::Format("c%d", i).c_str(), Type::Vector(TYPE_FLOAT, 1 + i % 4));
    table.SetMember(StructureTable::kConstants, "c7", Type::Scalar(TYPE_INT));  // a member set again keeps its place
    table.SetMember("_Other", "c1", Type::Scalar(TYPE_INT));  // no such structure: nothing
    const nMap<Type>* members = table.Find(StructureTable::kConstants);
    ASSERT_NE(members, nullptr);
    ASSERT_EQ(members->Count(), count);
    for (int i = 0; i < count; ++i) {
        nString name = nString::Format("c%d", i);
        ASSERT_STREQ(members->EntryAt(i)->key.c_str(), name.c_str());
        Type type = table.GetMemberType(StructureTable::kConstants, name.c_str());
        ASSERT_EQ(type.basic_type, i == 7 ? TYPE_INT : TYPE_FLOAT) << i;
        ASSERT_EQ(type.vector_size, i == 7 ? 1 : 1 + i % 4) << i;
        ASSERT_EQ(table.GetMemberType(StructureTable::kInput, name.c_str()).basic_type, TYPE_NONE) << i;
    }
    EXPECT_EQ(table.GetMemberType(StructureTable::kConstants, "c").basic_type, TYPE_NONE);
    EXPECT_EQ(table.GetMemberType(StructureTable::kConstants, "c30000").basic_type, TYPE_NONE);
    EXPECT_EQ(table.GetMemberType("_Other", "c1").basic_type, TYPE_NONE);
    EXPECT_EQ(table.Find("_Other"), nullptr);

    table.Reset();
    EXPECT_EQ(table.Find(StructureTable::kConstants)->Count(), 0);
    EXPECT_EQ(table.GetMemberType(StructureTable::kConstants, "c1").basic_type, TYPE_NONE);
    table.SetMember(StructureTable::kConstants, "c1", Type::Scalar(TYPE_BOOL));
    EXPECT_EQ(table.GetMemberType(StructureTable::kConstants, "c1").basic_type, TYPE_BOOL);
    EXPECT_STREQ(table.Find(StructureTable::kConstants)->EntryAt(0)->key.c_str(), "c1");
}

}  // namespace
}  // namespace ShaderTool
