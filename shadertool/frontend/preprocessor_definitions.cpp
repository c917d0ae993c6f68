// The definition table: the predefinitions every source begins with, the
// target's own and the Shader XML's general constants, the -d definitions
// of the command line, the look-up of a name's first definition and of the
// value a chain of names ends at, and the listing of the table.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "shadertool/frontend/name_index.h"
#include "shadertool/frontend/preprocessor_internal.h"
#include "shadertool/frontend/tokenizer.h"

namespace ShaderTool {

namespace {

const char* const kHalfPi = "1.5707963268f";
const char* const kPi = "3.1415926536f";
const char* const kTwoPi = "6.2831853072f";

}  // namespace

void Preprocessor::InitializeDefinitions() {
    SourceLocation nowhere = {0, 0};
    Constant name = MakeInt(0, nowhere);
    name.kind = Constant::STRING;
    SetString(name.string_value, kHalfPi);
    AppendDefinition("_HALF_PI", name, false, false);
    SetString(name.string_value, kPi);
    AppendDefinition("_PI", name, false, false);
    SetString(name.string_value, kTwoPi);
    AppendDefinition("_TWO_PI", name, false, false);
    for (int i = 0; i < kTargetCount; ++i) {
        AppendDefinition(nString::Format("_TARGET_%s", kTargets[i].name).c_str(), MakeInt(1 << i, nowhere), false,
                         false);
    }
    for (int i = 0; i < kTargetFamilyCount; ++i) {
        AppendDefinition(nString::Format("_TARGET_%s", kTargetFamilies[i].name).c_str(), MakeInt(1 << i, nowhere),
                         false, false);
    }
    predefinition_count = definitions.Count();
}

void Preprocessor::AppendDefinition(const char* name, const Constant& value, bool is_string_literal,
                                    bool target_dependent) {
    Definition definition;
    definition.name = name;
    definition.value = value;
    definition.is_string_literal = is_string_literal;
    definition.is_target_dependent = target_dependent;
    definitions.InsertLast(definition);
    if (GetDefinitionIndex(definition.name.c_str()) < 0) {
        const char* text = definition.name.c_str();
        definition_index.Insert(NameIndex::Hash(text, strlen(text)), definitions.Count() - 1);
    }
}

int Preprocessor::GetDefinitionIndex(const char* name) const {
    if (!name) return -1;
    return definition_index.Find(NameIndex::Hash(name, strlen(name)), [&](int i) {
        return i < definitions.Count() && std::strcmp(definitions[i].name.c_str(), name) == 0;
    });
}

int Preprocessor::GetDefinitionIndex(const String& name) const {
    return GetDefinitionIndex(name.text);
}

Constant Preprocessor::GetDefinition(const Constant& constant) {
    if (constant.kind != Constant::STRING) return constant;
    ChainEnd end = FollowChain(constant.string_value, constant.location);
    return end.is_name ? MakeInt(0, constant.location) : end.value;
}

Preprocessor::ChainEnd Preprocessor::FollowChain(const String& name, const SourceLocation& location) {
    ChainEnd end;
    end.value = MakeInt(0, location);
    end.value.kind = Constant::STRING;
    end.value.string_value = name;
    end.is_string_literal = false;
    end.is_name = true;
    end.passed_target_value = false;
    // Every step moves to a definition; more steps than definitions is a
    // loop, which ends at the name it came back to.
    for (int steps = 0; steps <= definitions.Count(); ++steps) {
        int index = GetDefinitionIndex(end.value.string_value);
        if (index < 0) return end;
        const Definition& definition = definitions[index];
        if (definition.is_target_dependent) {
            target_dependent = true;
            end.passed_target_value = true;
        }
        if (definition.value.kind == Constant::STRING && !definition.is_string_literal) {
            end.value.string_value = definition.value.string_value;
            continue;
        }
        end.value = definition.value;
        end.value.location = location;
        end.value.name_end = Constant::NO_NAME_END;
        end.value.unvalued_name = nullptr;
        end.is_string_literal = definition.is_string_literal;
        end.is_name = false;
        return end;
    }
    return end;
}

void Preprocessor::AddPredefinitions(int target) {
    int index = GetShaderTargetIndex(target);
    if (index < 0) index = 0;
    SourceLocation nowhere = {0, 0};
    Constant name = MakeInt(0, nowhere);
    name.kind = Constant::STRING;
    const TargetFamilyDescription& family = kTargetFamilies[kTargets[index].family];
    SetString(name.string_value, nString::Format("_TARGET_%s", kTargets[index].name).c_str());
    AppendDefinition("_TARGET", name, false, true);
    SetString(name.string_value, nString::Format("_TARGET_%s", family.name).c_str());
    AppendDefinition("_TARGET_GROUP", name, false, true);
    int v_points_up = family.v_points_up ? 1 : 0;
    AppendDefinition("_TEXTURE_COORDINATE_AXIS_V_POINTS_UP", MakeInt(v_points_up, nowhere), false, true);
    for (int i = 0; i < info->constants.Count(); ++i) AddGeneralConstantAsDefinition(info->constants[i]);
}

// The reader has refused a number with more after it, so the literal the
// value begins as is all of it.
void Preprocessor::AddGeneralConstantAsDefinition(const ShaderConstant& constant) {
    SourceLocation nowhere = {0, 0};
    const char* text = constant.value.c_str();
    switch (constant.kind) {
    case ShaderConstant::BOOL:
        AppendDefinition(constant.id.c_str(), MakeInt(ReadLiteralValue(text).bool_value ? 1 : 0, nowhere), false,
                         false);
        return;
    case ShaderConstant::INT:
        AppendDefinition(constant.id.c_str(), MakeInt(ReadLiteralValue(text).WrappedInt(), nowhere), false, false);
        return;
    case ShaderConstant::FLOAT:
        AppendDefinition(constant.id.c_str(), MakeFloat(ReadLiteralValue(text).float_value, nowhere), false, false);
        return;
    default: {
        Constant literal = MakeInt(0, nowhere);
        literal.kind = Constant::STRING;
        if (!SetString(literal.string_value, text)) {
            log.AddError("general constant '%s' is longer than %i characters.", constant.id.c_str(),
                         static_cast<int>(String::kMaximumLength));
            success = false;
        }
        AppendDefinition(constant.id.c_str(), literal, true, false);
        return;
    }
    }
}

void Preprocessor::AddAdditionalDefinitions(const nArray<nString>& extra_definitions) {
    for (int i = 0; i + 1 < extra_definitions.Count(); i += 2) {
        const char* name = extra_definitions[i].c_str();
        const char* value = extra_definitions[i + 1].c_str();
        if (!AddAdditionalDefinition(name, value)) {
            // Counts as a failure of the file, though processing goes on.
            log.AddError("invalid additional preprocessor definition '%s=%s' specified.", name, value);
        }
    }
}

bool Preprocessor::AddAdditionalDefinition(const char* name, const char* value) {
    SourceLocation nowhere = {0, 0};
    if (!ValidateDefinitionIdentifier(name, -1)) return false;
    // A number must be the whole value and must keep its value: "1.0 + 2.0"
    // read as 1.0, or an overlong int read as some other int, would pass on
    // a value that nobody wrote. An int takes the code's range and reading.
    LiteralValue literal = ReadLiteralValue(value);
    if (literal.kind != TYPE_NONE && !literal.is_whole) return false;
    if (literal.kind == TYPE_INT) {
        if (!literal.int_value.FitsIn32Bits()) return false;
        AppendDefinition(name, MakeInt(literal.WrappedInt(), nowhere), false, false);
        return true;
    }
    if (literal.kind == TYPE_FLOAT) {
        double number = literal.float_value;
        if (std::isinf(number) || std::fabs(number) > std::numeric_limits<float>::max()) return false;
        AppendDefinition(name, MakeFloat(number, nowhere), false, false);
        return true;
    }
    bool is_string_literal = false;
    if (!ParseDefinitionValueString(value, is_string_literal)) return false;
    if (is_string_literal) {
        Constant literal = MakeInt(0, nowhere);
        literal.kind = Constant::STRING;
        SetString(literal.string_value, value + 1, static_cast<int>(std::strlen(value)) - 2);
        AppendDefinition(name, literal, true, false);
        return true;
    }
    // A name stands for where its chain ends now, as in a #define; true and
    // false end there as words, handed to the code as the code's own bool
    // literals and read as 1 and 0 where the preprocessor computes.
    String written;
    SetString(written, value);
    ChainEnd end = FollowChain(written, nowhere);
    AppendDefinition(name, end.value, end.is_string_literal, end.passed_target_value);
    return true;
}

bool Preprocessor::ValidateDefinitionIdentifier(const char* text, int length) {
    if (!text) return false;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    // An empty name would match nothing in the code yet pass every test.
    if (length == 0 || length > String::kMaximumLength || text[0] == '_') return false;
    for (int i = 0; i < length; ++i) {
        if (!IsWordCharacter(text[i])) return false;
    }
    return true;
}

bool Preprocessor::ParseDefinitionValueString(const char* text, bool& is_string_literal) {
    is_string_literal = false;
    if (!text) return false;
    int length = static_cast<int>(std::strlen(text));
    if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
        // The quotes are not part of the stored text.
        if (length - 2 > String::kMaximumLength) return false;
        for (int i = 1; i < length - 1; ++i) {
            if (text[i] == '"' || text[i] == '\n') return false;
        }
        is_string_literal = true;
        return true;
    }
    return ValidateDefinitionIdentifier(text, length);
}

void Preprocessor::OutputDefinitions() {
    int width = 0;
    for (int i = 0; i < definitions.Count(); ++i) {
        if (definitions[i].name.Length() > width) width = definitions[i].name.Length();
    }
    for (int i = 0; i < definitions.Count(); ++i) {
        const Definition& definition = definitions[i];
        nString value;
        if (definition.value.kind == Constant::INT) {
            value.SetFormatted("%i", definition.value.int_value);
        } else if (definition.value.kind == Constant::FLOAT) {
            value = FormatFloatLiteral(definition.value.float_value);
        } else {
            value = definition.value.string_value.text;
        }
        nString line = nString::Format("%-*s %s\n", width, definition.name.c_str(), value.c_str());
        log.AppendText(line.c_str());
    }
    log.has_messages = true;
}

}  // namespace ShaderTool
