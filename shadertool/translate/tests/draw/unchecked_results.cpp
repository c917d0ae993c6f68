#include "shadertool/translate/tests/draw/unchecked_results.h"

#include <sstream>

#include "shadertool/frontend/targets.h"
#include "shadertool/translate/output_paths.h"

namespace ShaderTool {
namespace draw {

namespace {

// Exact, case-sensitive match against every name in kTargets, so a misspelt target makes the whole
// line unreadable rather than a key that never matches.
bool IsTargetName(const std::string& name) {
    for (const TargetDescription& target : kTargets)
        if (name == target.name) return true;
    return false;
}

// The part after "<file> <TARGET>: ": a reason, or `refused "text": why`.
bool ReadEntry(const std::string& rest, UncheckedResults::Entry* entry, std::string* error) {
    // A rest that does not start with this prefix is a plain reason and is taken whole. For
    // example, `refused "too many": why` gives words "too many" and why "why".
    const std::string refused = "refused \"";
    if (rest.compare(0, refused.size(), refused) != 0) {
        entry->why = rest;
        return true;
    }
    size_t close = rest.find('"', refused.size());
    // The quote found right at the prefix's end means the quoted text is empty. An empty text
    // would be held by every message.
    if (close == std::string::npos || close == refused.size()) {
        *error = "gives no text in double quotes after refused";
        return false;
    }
    // The closing quote must be followed at once by ": " and then by at least one non-space, the
    // same rule Read applies to the reason after the target.
    if (rest.compare(close + 1, 2, ": ") != 0 || rest.find_first_not_of(' ', close + 3) == std::string::npos) {
        *error = "gives no reason after the refusal's text";
        return false;
    }
    entry->refusal = true;
    entry->words = rest.substr(refused.size(), close - refused.size());
    entry->why = rest.substr(close + 3);
    return true;
}

}  // namespace

bool UncheckedResults::Read(const std::string& text, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    // Numbers count from 1 and include the skipped blank and # lines, so the error names the line
    // as an editor shows it.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        // The first ": " ends the key. The last space before it splits file from target. In
        // "a/b.xml GLSL21: why", colon is 14 and space is 7, so the target is substr(8, 6) =
        // "GLSL21".
        size_t colon = line.find(": ");
        size_t space = line.rfind(' ', colon);
        std::string what = "line " + std::to_string(number) + " \"" + line + "\" ";
        if (colon == std::string::npos || line.find_first_not_of(' ', colon + 2) == std::string::npos) {
            *error = what + "gives no reason after \": \"";
            return false;
        }
        // A space at position 0 leaves an empty file name.
        if (space == std::string::npos || space == 0 || !IsTargetName(line.substr(space + 1, colon - space - 1))) {
            *error = what + "does not begin with a file and a target";
            return false;
        }
        Entry entry;
        std::string problem;
        if (!ReadEntry(line.substr(colon + 2), &entry, &problem)) {
            *error = what + problem;
            return false;
        }
        // A later line with the same file and target replaces the earlier entry.
        entries[line.substr(0, colon)] = entry;
    }
    return true;
}

namespace {

bool Holds(const std::vector<std::string>& messages, const std::string& words) {
    for (const std::string& message : messages)
        if (message.find(words) != std::string::npos) return true;
    return false;
}

// The verdict is rewritten in one of three ways. If the line was not refused, the listing fails.
// If a message holds the words, the line passes. Otherwise only the verdict text changes. The last
// two replace the verdict's first nine characters, the length of "refused: ".
void ApplyRefusal(const std::string& words, const std::string& why, TargetLine* line) {
    const std::string refused = "refused: ";
    if (!line->refused) {
        line->verdict = "listed as refused (\"" + words + "\"), but: " + line->verdict;
        line->failed = true;
    } else if (Holds(line->refusal, words)) {
        line->verdict = "refused as listed (" + why + "): " + line->verdict.substr(refused.size());
        line->failed = false;
    } else {
        line->verdict = "refused with no error matching \"" + words + "\" as listed: " +
                        line->verdict.substr(refused.size());
    }
}

// Only a result drawn differently or refused by the drawing's converter passes as unchecked. A
// passing line is turned into a failure so the list drops entries that can now be checked. A line
// already failed for another reason is left as it is.
void ApplyUnchecked(const std::string& why, TargetLine* line) {
    if (line->differs || line->unconverted) {
        line->verdict = "unchecked (" + why + "): " + line->verdict;
        line->failed = false;
    } else if (!line->failed) {
        line->verdict = "passes, but is listed as a result the drawing cannot check: " + line->verdict;
        line->failed = true;
    }
}

}  // namespace

void UncheckedResults::Apply(FileReport* report) {
    for (TargetLine& line : report->targets) {
        // The key must be spelt exactly as Read stores it: the report's path, one space and the
        // target's name.
        std::string key = report->path + " " + GetTargetName(line.target);
        auto entry = entries.find(key);
        if (entry == entries.end()) continue;
        // Recorded before the entry is applied, so ListedButNotDrawn treats this pair as drawn
        // whatever verdict it ends with.
        seen.insert(key);
        if (entry->second.refusal)
            ApplyRefusal(entry->second.words, entry->second.why, &line);
        else
            ApplyUnchecked(entry->second.why, &line);
    }
}

// The file is taken as the key up to its last space. An entry is reported only when its file was
// drawn but no Apply call met its target.
std::vector<std::string> UncheckedResults::ListedButNotDrawn(const std::set<std::string>& drawn_files) const {
    const char* const kUnchecked = "a result the drawing cannot check";
    std::vector<std::string> lines;
    for (const auto& entry : entries)
        if (!seen.count(entry.first) && drawn_files.count(entry.first.substr(0, entry.first.rfind(' '))))
            lines.push_back(entry.first + ": listed as " + (entry.second.refusal ? "refused" : kUnchecked) +
                            ", but not drawn");
    return lines;
}

}  // namespace draw
}  // namespace ShaderTool
