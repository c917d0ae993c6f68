/*
 * Keeps the parser's three lookup tables: scoped variables, the built-in structures' members, and
 * functions by mangled name. Each table stores its entries in an array and finds them through a
 * NameIndex that maps a hash to array positions; a predicate passed to Find compares the real
 * names, so hash collisions never match a wrong entry. SymbolTable::PopFrame undoes only the Adds
 * made since the matching PushFrame. FunctionTable lists the built-in manager's nodes first and
 * user functions after them, and Clear also drops the manager, so SetBuiltIns must be called again
 * before reuse.
 */
#include "shadertool/frontend/symbol_table.h"

#include <cstring>

#include "shadertool/frontend/builtin_functions.h"

namespace ShaderTool {

void SymbolTable::Add(SymbolNode* symbol) {
    const char* name = symbol->name.c_str();
    unsigned hash = NameIndex::Hash(name, strlen(name));
    // Only a name's first symbol is indexed. A later duplicate is still appended and counted in
    // its frame, but Find keeps returning the earlier symbol.
    if (FindFirst(name, hash) < 0) first_of_name.Insert(hash, symbols.count);
    symbols.InsertLast(symbol);
    hashes.InsertLast(hash);
    // Symbols added while no frame is open belong to no frame, so PopFrame never removes them;
    // only Clear does.
    if (frame_counts.count > 0) frame_counts[frame_counts.count - 1] += 1;
}

void SymbolTable::PushFrame() { frame_counts.InsertLast(0); }

// The symbols leave last first, so a name's first symbol is the last of its
// name to go, and the index loses a name only with it.
void SymbolTable::PopFrame() {
    if (frame_counts.count == 0) return;
    int added = frame_counts[frame_counts.count - 1];
    // Clamped so that a frame count larger than the symbol count cannot make the kept count
    // negative.
    int kept = added < symbols.count ? symbols.count - added : 0;
    // Each symbol is removed under the hash stored when it was entered, with its own index, last
    // first. The index entry for a duplicate's first symbol therefore stays until that first
    // symbol itself is popped.
    for (int i = symbols.count - 1; i >= kept; --i) first_of_name.Remove(hashes[i], i);
    symbols.count = kept;
    hashes.count = kept;
    frame_counts.RemoveItemAtIndex(frame_counts.count - 1);
}

int SymbolTable::FindFirst(const char* name, unsigned hash) const {
    return first_of_name.Find(hash, [&](int index) { return strcmp(symbols[index]->name.c_str(), name) == 0; });
}

SymbolNode* SymbolTable::Find(const char* name) const {
    if (!name) return nullptr;
    int index = FindFirst(name, NameIndex::Hash(name, strlen(name)));
    return index >= 0 ? symbols[index] : nullptr;
}

void SymbolTable::Clear() {
    symbols.count = 0;
    hashes.count = 0;
    frame_counts.count = 0;
    first_of_name.Clear();
}

const char* const StructureTable::kInput = "_Input";
const char* const StructureTable::kOutput = "_Output";
const char* const StructureTable::kConstants = "_Constants";
const char* const StructureTable::kTexture = "_Texture";

// Entered in this order, so _Input, _Output, _Constants and _Texture take structure indices 0 to
// 3; member_indices is filled in the same order.
StructureTable::StructureTable() {
    Add(kInput);
    Add(kOutput);
    Add(kConstants);
    Add(kTexture);
}

StructureTable::~StructureTable() {
    for (int i = 0; i < member_indices.count; ++i) delete member_indices[i];
}

void StructureTable::Add(const char* name) {
    if (!name || IndexOf(name) >= 0) return;
    // operator[] is used only to create the structure's empty member map at the next position,
    // matching the NameIndex appended below.
    structures[name];
    member_indices.InsertLast(new NameIndex);
}

void StructureTable::Reset() {
    // Only these four structures are emptied; a structure entered later through Add keeps its
    // members.
    const char* const names[] = {kTexture, kConstants, kOutput, kInput};
    for (const char* name : names) {
        int index = IndexOf(name);
        if (index < 0) continue;
        structures.EntryAt(index)->value.Clear();
        member_indices[index]->Clear();
    }
}

// There are four structures: a search is as quick as a hash.
int StructureTable::IndexOf(const char* structure) const {
    // A null name fails the loop test and returns -1.
    for (int i = 0; structure && i < structures.Count(); ++i)
        if (strcmp(structures.EntryAt(i)->key.c_str(), structure) == 0) return i;
    return -1;
}

nMap<Type>::Entry* StructureTable::FindMember(int structure, const char* member, unsigned hash) const {
    const nMap<Type>& members = structures.EntryAt(structure)->value;
    int found = member_indices[structure]->Find(
        hash, [&](int index) { return strcmp(members.EntryAt(index)->key.c_str(), member) == 0; });
    return found >= 0 ? members.EntryAt(found) : nullptr;
}

const nMap<Type>* StructureTable::Find(const char* name) const {
    int index = IndexOf(name);
    return index >= 0 ? &structures.EntryAt(index)->value : nullptr;
}

void StructureTable::SetMember(const char* structure, const char* member, const Type& type) {
    int index = IndexOf(structure);
    if (index < 0 || !member) return;
    unsigned hash = NameIndex::Hash(member, strlen(member));
    nMap<Type>::Entry* entry = FindMember(index, member, hash);
    if (entry) {
        entry->value = type;
        return;
    }
    nMap<Type>& members = structures.EntryAt(index)->value;
    // The member is appended, so its position is Count() - 1; the index stores that position,
    // which stays valid because members are never removed one at a time.
    members.Append(member) = type;
    member_indices[index]->Insert(hash, members.Count() - 1);
}

Type StructureTable::GetMemberType(const char* structure, const char* member) const {
    int index = IndexOf(structure);
    if (index < 0 || !member) return Type();
    nMap<Type>::Entry* entry = FindMember(index, member, NameIndex::Hash(member, strlen(member)));
    return entry ? entry->value : Type();
}

// The part of a mangled name before its first ",": the function's name.
static size_t NameLength(const char* mangled_name) {
    // For example, "abc,x" gives 3 and "abc" gives 3.
    const char* comma = strchr(mangled_name, ',');
    return comma ? static_cast<size_t>(comma - mangled_name) : strlen(mangled_name);
}

void FunctionTable::SetBuiltIns(const BuiltInFunctionManager* manager) { built_ins = manager; }

int FunctionTable::FindUserEntry(const char* mangled_name) const {
    return user_by_key.Find(NameIndex::Hash(mangled_name, strlen(mangled_name)), [&](int index) {
        return strcmp(user[index].key.c_str(), mangled_name) == 0;
    });
}

int FunctionTable::FindFirstUserOverload(const char* name, size_t length) const {
    return user_by_name.Find(NameIndex::Hash(name, length), [&](int index) {
        const char* key = user[index].key.c_str();
        return NameLength(key) == length && strncmp(key, name, length) == 0;
    });
}

FunctionNode* FunctionTable::Find(const char* mangled_name) const {
    if (!mangled_name) return nullptr;
    // Built-ins are searched first, so a user entry with a built-in's mangled name is never
    // returned here.
    int index = built_ins ? built_ins->FindMangledName(mangled_name) : -1;
    if (index >= 0) return const_cast<FunctionNode*>(&(*built_ins)[index]);
    index = FindUserEntry(mangled_name);
    return index >= 0 ? user[index].value : nullptr;
}

void FunctionTable::Add(const char* mangled_name, FunctionNode* function) {
    // A null name is stored as "", which has length 0.
    if (!mangled_name) mangled_name = "";
    Entry entry;
    entry.key = mangled_name;
    entry.value = function;
    user.InsertLast(entry);
    int index = user.count - 1;
    user_by_key.Insert(NameIndex::Hash(mangled_name, strlen(mangled_name)), index);
    size_t length = NameLength(mangled_name);
    // The new entry is not yet in user_by_name, so this finds an earlier entry of the same name,
    // if any.
    int first = FindFirstUserOverload(mangled_name, length);
    if (first < 0) {
        user_by_name.Insert(NameIndex::Hash(mangled_name, length), index);
        user[index].last_overload = index;
        return;
    }
    // The new entry is linked to the chain's tail in constant time. For example, if user[0] is
    // "f,int" and user[2] is "f,float", then user[0].next_overload becomes 2 and
    // user[0].last_overload becomes 2.
    user[user[first].last_overload].next_overload = index;
    user[first].last_overload = index;
}

nArray<FunctionNode*> FunctionTable::FindByName(const nString& name) const {
    nArray<FunctionNode*> found;
    size_t length = strlen(name.c_str());
    if (built_ins) {
        for (int i = built_ins->FindFirstOverload(name.c_str(), length); i >= 0; i = built_ins->NextOverload(i))
            found.InsertLast(const_cast<FunctionNode*>(&(*built_ins)[i]));
    }
    for (int i = FindFirstUserOverload(name.c_str(), length); i >= 0; i = user[i].next_overload)
        found.InsertLast(user[i].value);
    return found;
}

int FunctionTable::Count() const { return (built_ins ? built_ins->Count() : 0) + user.count; }

int FunctionTable::UserIndexOf(const FunctionNode* function) const {
    if (!function || function->built_in) return -1;
    int index = FindUserEntry(function->mangled_name.c_str());
    // The identity check makes a different node with the same mangled name give -1.
    return index >= 0 && user[index].value == function ? index : -1;
}

FunctionNode* FunctionTable::At(int index) const {
    int built_in_count = built_ins ? built_ins->Count() : 0;
    // Table positions 0 to B-1 are built-ins and later positions are user entries. With 10
    // built-ins, At(12) returns user[2].
    if (index < built_in_count) return const_cast<FunctionNode*>(&(*built_ins)[index]);
    return user[index - built_in_count].value;
}

void FunctionTable::Clear() {
    built_ins = nullptr;
    user.count = 0;
    user_by_key.Clear();
    user_by_name.Clear();
}

}  // namespace ShaderTool
