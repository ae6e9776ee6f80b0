#ifndef TYPRA_WINDOWS_CMDLINE_H
#define TYPRA_WINDOWS_CMDLINE_H

#include <stddef.h>

namespace typra {

// Splits a command line as Windows' C runtime builds argv (Microsoft's
// "Parsing C command-line arguments", as Wine's msvcrt does it): the
// program's name up to a blank outside quotes, then arguments split at
// blanks and tabs, with quotes and backslashes by its rules. Argument
// `index` goes into out as ASCII, each other character as one byte that is
// neither a digit, a sign nor white space, so the argument reads as a
// number exactly when it does on Linux. Returns how many arguments there
// are, the name included; out is empty when index is not one of them.
int split_command(const char16_t* line, int index, char* out, size_t size);

}  // namespace typra

#endif
