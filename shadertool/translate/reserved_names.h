// The names each target's text cannot take: its language's keywords,
// reserved words and type names, and the names the translation itself
// writes. ZKSL takes them as ordinary names, so each translator refuses
// them ("identifier '%s' is not supported."). One row per target, as data,
// which the translators ask and the shader author's guide lists.
//
// The translation writes the Shader XML's values under prefixed names
// (_const_tint, _tex_image, ...) whose ids cannot begin with "_". A name of
// the source that begins with such a prefix would be written as it stands
// and could take the place of one of them ("float4x4 _const_m =
// constants.m;" reading itself), so every prefix a family writes is
// refused. So are the prefixes of the names the compilers define as
// macros, which would replace the name with their value: GLSL's "GL_"
// (GL_ES, and any extension's name), and the HLSL family's leading "__"
// (__LINE__, __HLSL_VERSION).
#pragma once

#include "shadertool/frontend/targets.h"

#include <cstddef>
#include <cstdint>

namespace ShaderTool {

// A list of words ending in a null entry, with the hash table the compiler
// made of it: nothing is built or freed when a program starts or ends.
struct WordSet {
    const char* const* words;
    // Open-addressed by the name's hash (NameIndex::Hash): each slot holds
    // the index of a word plus one, 0 where the probe ends.
    const uint16_t* slots;
    unsigned mask;

    bool Contains(const char* name, size_t length, unsigned hash) const;
};

struct ReservedNames {
    ShaderTarget target;
    // Word lists: a name equal to a word is refused. A list may stand in
    // the rows of several targets; null for none.
    const WordSet* word_sets[2];
    // Scalar type names whose sized forms are refused: the scalar, a size
    // from 1 to 4 ("half4"), and for a matrix "x" and another ("float2x3").
    // Null for none.
    const char* const* sized_scalar_types;
    // A name that begins with one of `prefixes` (a list ending in a null
    // entry), or holds `infix`, is refused; null for none.
    const char* const* prefixes;
    const char* infix;
    // Whether the text writes the ids of the Shader XML's vertex inputs,
    // vertex outputs and pixel outputs as they stand, as members of the
    // stage structures ("float4 uv : TEXCOORD0;"), rather than after a
    // prefix of its own ("_in_uv"). A bare id meets the whole row; a
    // prefixed one only the infix, which no prefix lifts.
    bool bare_interface_ids;
};

// The names of the helper functions a translation writes begin with this
// (_assign_mul_float4_float4x4); every row refuses it as a prefix.
extern const char kHelperFunctionPrefix[];

// The names of the temporaries the HLSL family declares where it writes an
// "&&", "||" or "?:" as statements begin with this (_cond_0); its rows
// refuse it as a prefix.
extern const char kConditionalTemporaryPrefix[];

// One row per target, in target order.
extern const ReservedNames kReservedNames[kTargetCount];

// The row of a single target bit; null for anything else.
const ReservedNames* GetReservedNames(int target);

// Whether the target's text cannot take the name; false for anything that
// is not a single target bit.
bool IsReservedName(int target, const char* name);
// The same for the rules alone: the prefixes, the infix and the sized type
// names, not the words (which a translator looks up with its other names).
bool HasReservedForm(int target, const char* name);

// Whether the target's text cannot take the id of a vertex input, vertex
// output or pixel output as it writes it: an id that is no name
// (IsWritableId, and no digit first), a bare id that the row refuses, or a
// prefixed one that holds the row's infix. False for anything that is not
// a single target bit.
bool IsInterfaceIdRefused(int target, const char* id);
// The same for the id of a constant or a texture, which every target
// writes after a prefix of its own ("_const_tint"), so that a digit may
// come first.
bool IsPrefixedIdRefused(int target, const char* id);
// Whether a Shader XML id holds only letters, digits and "_", and no more
// of them than a name of the source may. The reader takes any text for an
// id (only a leading "_" is refused), and the texts declare every id
// whether the source uses it or not, so "co lor" or "u-v" would reach them
// as it stands; an id longer than a name of the source is one it cannot
// use, and keeps the names written from it within every compiler's length.
bool IsWritableId(const char* id);
// The target's own part of the two checks above, for an id that
// IsWritableId takes, of `length` characters: `bare` for a vertex input,
// vertex output or pixel output. Asked for each target of a file, where
// what makes an id writable is asked once.
bool IsWritableIdRefused(int target, const char* id, size_t length, bool bare);

}  // namespace ShaderTool
