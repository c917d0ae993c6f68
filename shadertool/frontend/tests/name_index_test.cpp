// The hash index the name tables share, and the stack and the checklist of
// names built on it.
// Each is driven by a long run of random operations and checked after every
// one against a plain search of what it should hold. The index takes its
// hashes from the caller, so the runs choose hashes that collide: a few
// home slots, one at the end of the table so that runs wrap round, and
// equal hashes for different indices.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "shadertool/frontend/name_index.h"

using ShaderTool::NameChecklist;
using ShaderTool::NameIndex;
using ShaderTool::NameStack;

namespace {

struct Held {
    unsigned hash;
    int index;
};

// Every entry is found under its own hash and no other; the indices removed
// last are found under no hash.
void ExpectHolds(const NameIndex& index, const std::vector<Held>& held, const std::vector<Held>& gone,
                 const std::string& where) {
    ASSERT_EQ(index.Count(), static_cast<int>(held.size())) << where;
    for (const Held& h : held) {
        ASSERT_EQ(index.Find(h.hash, [&](int i) { return i == h.index; }), h.index) << where << " index " << h.index;
        ASSERT_EQ(index.Find(h.hash + 1, [&](int i) { return i == h.index; }), -1) << where << " index " << h.index;
    }
    for (const Held& h : gone) ASSERT_EQ(index.Find(h.hash, [&](int i) { return i == h.index; }), -1) << where;
}

TEST(NameIndex, RemovalKeepsEveryOtherEntryFindable) {
    // Homes 0 and 15 (and 31, 63, ... as the table grows): the runs meet,
    // cross the end of the table and hold hashes of several homes.
    const unsigned hashes[] = {0, 16, 32, 15, 31, 47, 1, 0x10000, 0xFFFFFFFFu, 0xFFFFFFF0u};
    std::mt19937 random(68);
    for (int round = 0; round < 20; ++round) {
        NameIndex index;
        std::vector<Held> held, gone;
        int next_index = 0;
        int size = 1 + round * 6;  // up to 115 entries: the table grows five times
        for (int step = 0; step < 6 * size; ++step) {
            std::string where = "round " + std::to_string(round) + " step " + std::to_string(step);
            bool insert = held.empty() || (static_cast<int>(held.size()) < size && random() % 3 != 0);
            if (insert) {
                Held h{hashes[random() % (sizeof hashes / sizeof hashes[0])], next_index++};
                index.Insert(h.hash, h.index);
                held.push_back(h);
            } else {
                size_t which = random() % held.size();
                Held h = held[which];
                index.Remove(h.hash + 16, h.index);  // the index, but under another hash: not there
                index.Remove(h.hash, next_index);    // the hash, but not this index
                index.Remove(h.hash, h.index);
                held.erase(held.begin() + static_cast<long>(which));
                gone.push_back(h);
                if (gone.size() > 8) gone.erase(gone.begin());
            }
            ExpectHolds(index, held, gone, where);
            if (HasFatalFailure()) return;
        }
        index.Clear();
        ExpectHolds(index, {}, held, "cleared");
    }
}

// A plain search for the topmost entry of a name.
int TopOf(const std::vector<std::string>& stack, const std::string& name) {
    for (int i = static_cast<int>(stack.size()) - 1; i >= 0; --i)
        if (stack[static_cast<size_t>(i)] == name) return i;
    return -1;
}

TEST(NameStack, FindsEachNamesTopmostEntryAsEntriesComeAndGo) {
    // Few names, so that most are on the stack more than once.
    const char* const names[] = {"a", "b", "ab", "ba", "", "input", "output", "x0", "x1", "mix"};
    std::mt19937 random(3113);
    NameStack stack;
    std::vector<std::string> model;
    for (int step = 0; step < 4000; ++step) {
        if (random() % 5 < 3 || model.empty()) {
            const char* name = names[random() % (sizeof names / sizeof names[0])];
            stack.Push(name);
            model.push_back(name);
        } else {
            int count = static_cast<int>(random() % model.size());
            stack.Truncate(count);
            model.resize(static_cast<size_t>(count));
        }
        ASSERT_EQ(stack.Count(), static_cast<int>(model.size())) << step;
        for (const char* name : names) ASSERT_EQ(stack.FindTop(name), TopOf(model, name)) << step << " " << name;
        ASSERT_EQ(stack.FindTop("abc"), -1);
        ASSERT_EQ(stack.FindTop(nullptr), -1);
    }
    stack.Truncate(stack.Count() + 5);  // beyond the top: nothing changes
    EXPECT_EQ(stack.Count(), static_cast<int>(model.size()));
    stack.Clear();
    EXPECT_EQ(stack.Count(), 0);
    for (const char* name : names) EXPECT_EQ(stack.FindTop(name), -1) << name;
}

// What a checklist should hold: its names in the order added, each struck or
// not; striking a name strikes its earliest entry not struck.
struct ModelEntry {
    std::string name;
    bool struck;
};

bool StrikeInModel(std::vector<ModelEntry>& model, const std::string& name) {
    for (ModelEntry& entry : model) {
        if (entry.name == name && !entry.struck) {
            entry.struck = true;
            return true;
        }
    }
    return false;
}

TEST(NameChecklist, StrikesEachNamesEarliestEntryLeft) {
    // Names that collide under the index's hash (FNV-1a) beside names that
    // are added several times.
    const char* const names[] = {"costarring", "liquid", "color", "uv", "", "fog", "uv0"};
    std::mt19937 random(7331);
    NameChecklist checklist;
    std::vector<ModelEntry> model;
    for (int step = 0; step < 4000; ++step) {
        const char* name = names[random() % (sizeof names / sizeof names[0])];
        unsigned action = random() % 100;
        if (action == 0) {
            checklist.Clear();
            model.clear();
        } else if (action < 45) {
            checklist.Add(name);
            model.push_back({name, false});
        } else {
            ASSERT_EQ(checklist.Strike(name), StrikeInModel(model, name)) << step << " " << name;
        }
        int left = 0;
        ASSERT_EQ(checklist.Count(), static_cast<int>(model.size())) << step;
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(checklist.Name(static_cast<int>(i)), model[i].name) << step << " entry " << i;
            ASSERT_EQ(checklist.IsStruck(static_cast<int>(i)), model[i].struck) << step << " entry " << i;
            if (!model[i].struck) ++left;
        }
        ASSERT_EQ(checklist.Left(), left) << step;
    }
    EXPECT_FALSE(checklist.Strike("not added"));
    EXPECT_FALSE(checklist.Strike(nullptr));
}

}  // namespace
