// The code's ints where the tool computes with them itself (the
// preprocessor's expressions, an index made of literals): 32 bits that wrap
// around, as the targets compute them. Nothing here overflows in C++, and a
// division that has no value is found before it is made.
#pragma once

#include <cstdint>
#include <limits>

namespace ShaderTool {

inline int WrapAdd(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int WrapSubtract(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int WrapMultiply(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Why an int division or remainder has no value; the messages below are
// indexed by it.
enum IntDivisionFault { INT_DIVISION_DEFINED = 0, INT_DIVISION_BY_ZERO, INT_DIVISION_OVERFLOW };

// What the preprocessor and the code say of such a division.
constexpr const char* kIntDivisionFaultMessages[] = {"", "division by zero.", "integer division overflows."};

// a / b and a % b have a value unless b is 0 or the quotient is past the
// int range (the smallest int by -1).
inline IntDivisionFault CheckIntDivision(int a, int b) {
    if (b == 0) return INT_DIVISION_BY_ZERO;
    if (a == std::numeric_limits<int>::min() && b == -1) return INT_DIVISION_OVERFLOW;
    return INT_DIVISION_DEFINED;
}

}  // namespace ShaderTool
