#ifndef TYPRA_TESTS_RECORDER_H
#define TYPRA_TESTS_RECORDER_H

#include <string>
#include <vector>

// What the program did, in order: "write:<text>" for each writeout() and
// "kbd AH AL BX" (hex) for each kbdservice() call.
namespace recorder {

extern std::vector<std::string> events;

}  // namespace recorder

#endif
