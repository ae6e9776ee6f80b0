#ifndef TYPRA_WRITEOUT_H
#define TYPRA_WRITEOUT_H

// Writes a NUL-terminated message to standard output as plain text, no line
// ending added. Each platform supplies it.
void writeout(const char* text);

#endif
