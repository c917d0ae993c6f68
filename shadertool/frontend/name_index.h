// A hash index over names that live in an array of their owner's: it holds
// only each name's hash and its array index, and asks the owner whether an
// index holds the name wanted. The owner's array may therefore reallocate,
// and copy its strings, without the index noticing.
#pragma once

#include <cstring>

#include "engine/base/narray.h"
#include "engine/base/nstring.h"

namespace ShaderTool {

class NameIndex {
public:
    NameIndex() = default;
    ~NameIndex() { delete[] slots; }
    NameIndex(const NameIndex&) = delete;
    NameIndex& operator=(const NameIndex&) = delete;

    // FNV-1a over the length bytes of text.
    static constexpr unsigned Hash(const char* text, size_t length) {
        unsigned hash = 2166136261u;
        for (size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
        return hash;
    }

    // The index with this hash for which holds(index) is true, or -1.
    template <class Holds>
    int Find(unsigned hash, Holds holds) const {
        if (!slots) return -1;
        for (unsigned i = hash & mask; slots[i].index >= 0; i = (i + 1) & mask)
            if (slots[i].hash == hash && holds(slots[i].index)) return slots[i].index;
        return -1;
    }

    // Enters index under hash. The owner enters each name once (it looks
    // the name up first), so a lookup never has two indices to choose from.
    void Insert(unsigned hash, int index) {
        if (2 * (used + 1) > capacity) Grow();
        unsigned i = hash & mask;
        while (slots[i].index >= 0) i = (i + 1) & mask;
        slots[i].hash = hash;
        slots[i].index = index;
        ++used;
    }

    // Forgets the entry of index under hash, if there is one. The entries
    // after it in its run of full slots move back where their probe allows,
    // so that every lookup still meets its entry before an empty slot.
    void Remove(unsigned hash, int index) {
        if (!slots) return;
        unsigned hole = hash & mask;
        while (slots[hole].index >= 0 && !(slots[hole].hash == hash && slots[hole].index == index))
            hole = (hole + 1) & mask;
        if (slots[hole].index < 0) return;
        slots[hole].index = -1;
        --used;
        for (unsigned i = (hole + 1) & mask; slots[i].index >= 0; i = (i + 1) & mask) {
            // An entry may fill the hole unless its home slot lies after the
            // hole, up to where it stands (counting round the end).
            unsigned home = slots[i].hash & mask;
            bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (stays) continue;
            slots[hole] = slots[i];
            slots[i].index = -1;
            hole = i;
        }
    }

    // Forgets every entry. Small storage stays for the next use; a large one
    // goes, so that one big use does not make every later clearing slow.
    void Clear() {
        if (used == 0 && capacity <= kKeptCapacity) return;
        used = 0;
        if (capacity > kKeptCapacity) {
            delete[] slots;
            slots = nullptr;
            capacity = mask = 0;
            return;
        }
        for (unsigned i = 0; i < capacity; ++i) slots[i].index = -1;
    }

    int Count() const { return static_cast<int>(used); }

private:
    struct Slot {
        unsigned hash;
        int index;
    };
    static const unsigned kKeptCapacity = 1024;

    void Grow() {
        Slot* old = slots;
        unsigned old_capacity = capacity;
        capacity = capacity ? 2 * capacity : 16;
        mask = capacity - 1;
        slots = new Slot[capacity];
        for (unsigned i = 0; i < capacity; ++i) slots[i].index = -1;
        used = 0;
        for (unsigned i = 0; i < old_capacity; ++i)
            if (old[i].index >= 0) Insert(old[i].hash, old[i].index);
        delete[] old;
    }

    Slot* slots = nullptr;
    unsigned capacity = 0;
    unsigned mask = 0;
    unsigned used = 0;
};

// Names with bits, hashed. A name added again gains the new bits.
class NameFlags {
public:
    NameFlags() = default;
    ~NameFlags() { Clear(); }
    NameFlags(const NameFlags&) = delete;
    NameFlags& operator=(const NameFlags&) = delete;

    // Keeps a copy of the name.
    void Add(const char* name, unsigned bits) { Add(name, bits, true); }
    // Keeps the name's text itself, which must outlive the name's entry (a
    // word of a table of literals, or a name held by a tree until Clear).
    void AddLasting(const char* name, unsigned bits) { Add(name, bits, false); }
    // The bits of the first length characters of name; 0 for a name not
    // added.
    unsigned Of(const char* name, size_t length) const {
        int found = name ? Find(name, length) : -1;
        return found < 0 ? 0 : flags[found];
    }
    unsigned Of(const char* name) const { return name ? Of(name, strlen(name)) : 0; }
    void Clear() {
        for (int i = 0; i < copies.count; ++i) delete copies[i];
        copies.count = 0;
        names.count = 0;
        flags.count = 0;
        index.Clear();
    }

private:
    void Add(const char* name, unsigned bits, bool copy) {
        if (!name) return;
        size_t length = strlen(name);
        int found = Find(name, length);
        if (found >= 0) {
            flags[found] |= bits;
            return;
        }
        if (copy) {
            copies.InsertLast(new nString(name));
            name = copies[copies.count - 1]->c_str();
        }
        names.InsertLast(name);
        flags.InsertLast(bits);
        index.Insert(NameIndex::Hash(name, length), names.count - 1);
    }
    int Find(const char* name, size_t length) const {
        if (names.count == 0) return -1;
        return index.Find(NameIndex::Hash(name, length), [&](int i) {
            return strncmp(names[i], name, length) == 0 && names[i][length] == '\0';
        });
    }

    nArray<const char*> names;
    nArray<unsigned> flags;
    // The copies the names point into, each on its own so that it stays
    // where it is.
    nArray<nString*> copies;
    NameIndex index;
};

// A set of names, hashed; it keeps copies of the names.
class NameSet {
public:
    NameSet() = default;
    // The words of a list that ends in a null entry.
    explicit NameSet(const char* const* words) {
        for (; words && *words; ++words) Insert(*words);
    }
    NameSet(const char* const* words, int count) {
        for (int i = 0; i < count; ++i) Insert(words[i]);
    }
    NameSet(const NameSet&) = delete;
    NameSet& operator=(const NameSet&) = delete;

    bool Contains(const char* name) const { return set.Of(name) != 0; }
    // Whether the first length characters of name are in the set.
    bool Contains(const char* name, size_t length) const { return name && set.Of(name, length) != 0; }
    void Insert(const char* name) { set.Add(name, 1); }
    // Keeps the name's text itself, which must outlive its entry.
    void InsertLasting(const char* name) { set.AddLasting(name, 1); }
    void Clear() { set.Clear(); }

private:
    NameFlags set;
};

// A stack of names, each name's topmost entry hashed. Entries leave from the
// top, and a name's entry below takes its place again.
class NameStack {
public:
    // Puts the name on top. Its text must outlive the entry.
    void Push(const char* name) {
        if (!name) name = "";
        unsigned hash = NameIndex::Hash(name, strlen(name));
        int below = FindTop(name, hash);
        if (below >= 0) top_of_name.Remove(hash, below);
        top_of_name.Insert(hash, entries.count);
        entries.InsertLast(Entry{name, hash, below});
    }
    // Removes the entries above the first count.
    void Truncate(int count) {
        if (count < 0) count = 0;
        for (int i = entries.count - 1; i >= count; --i) {
            top_of_name.Remove(entries[i].hash, i);
            if (entries[i].below >= 0) top_of_name.Insert(entries[i].hash, entries[i].below);
        }
        if (count < entries.count) entries.count = count;
    }
    // The position of the topmost entry of the name, or -1.
    int FindTop(const char* name) const {
        return name && entries.count > 0 ? FindTop(name, NameIndex::Hash(name, strlen(name))) : -1;
    }
    int Count() const { return entries.count; }
    void Clear() {
        entries.count = 0;
        top_of_name.Clear();
    }

private:
    struct Entry {
        const char* name;
        unsigned hash;
        int below;  // the entry of the same name under this one, or -1
    };
    int FindTop(const char* name, unsigned hash) const {
        return top_of_name.Find(hash, [&](int i) { return strcmp(entries[i].name, name) == 0; });
    }

    nArray<Entry> entries;
    NameIndex top_of_name;
};

// Names to be struck off, kept in the order they were added, with the first
// entry not yet struck of each name hashed: striking a name takes its
// earliest entry left, so a name added twice is struck twice.
class NameChecklist {
public:
    void Add(const char* name) {
        if (!name) name = "";
        unsigned hash = NameIndex::Hash(name, strlen(name));
        int added = entries.count;
        entries.InsertLast(Entry{nString(name), hash, -1, false});
        ++left;
        int last = Find(last_of_name, name, hash);
        if (last >= 0) {
            entries[last].next = added;
            last_of_name.Remove(hash, last);
        }
        last_of_name.Insert(hash, added);
        if (Find(first_left_of_name, name, hash) < 0) first_left_of_name.Insert(hash, added);
    }
    // Strikes the earliest entry of the name left; false when none is.
    bool Strike(const char* name) {
        if (!name || left == 0) return false;
        unsigned hash = NameIndex::Hash(name, strlen(name));
        int first = Find(first_left_of_name, name, hash);
        if (first < 0) return false;
        entries[first].struck = true;
        --left;
        first_left_of_name.Remove(hash, first);
        // Entries of a name are struck in order, so the next one is left.
        if (entries[first].next >= 0) first_left_of_name.Insert(hash, entries[first].next);
        return true;
    }
    // Entries not struck.
    int Left() const { return left; }
    // Every entry, struck or not, in the order added.
    int Count() const { return entries.count; }
    const char* Name(int i) const { return entries[i].name.c_str(); }
    bool IsStruck(int i) const { return entries[i].struck; }
    void Clear() {
        entries.count = 0;
        left = 0;
        last_of_name.Clear();
        first_left_of_name.Clear();
    }

private:
    struct Entry {
        nString name;
        unsigned hash;
        int next;  // the entry of the same name added after this one, or -1
        bool struck;
    };
    int Find(const NameIndex& index, const char* name, unsigned hash) const {
        return index.Find(hash, [&](int i) { return strcmp(entries[i].name.c_str(), name) == 0; });
    }

    nArray<Entry> entries;
    int left = 0;
    NameIndex last_of_name;
    NameIndex first_left_of_name;
};

}  // namespace ShaderTool
