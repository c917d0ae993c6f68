// What a Shader XML's interface (its inputs, constants, textures and
// outputs) must be for the texts of a target to hold together, known from
// the file alone: ids that the code can name and the texts can write, no id
// that a special input would hide, no constant that would hide ZKSL's own
// names where the code names constants as they stand, a POSITION output
// that is a position, the vertex output types each target hands on, no more
// pixel outputs than a target binds, and, where the two stages' texts make
// one program, a constant that both declare declared alike. The reader
// checks each list on its own; these rules tie the lists together and to
// the targets. The driver asks them, wherever a translator is to run,
// before any code is read, so that each message names the id rather than
// the first place the code reads it. A rule that holds for every target is
// reported once, the others once for each target that refuses the file.
#pragma once

namespace ShaderTool {

class Log;
struct ShaderInfo;

// Reports every fault for the targets of the mask to the log ("Error: ...")
// and answers whether there was none.
bool CheckInterface(const ShaderInfo& info, int targets, Log& log);

}  // namespace ShaderTool
