#ifndef TYPRA_DOS_TAIL_H
#define TYPRA_DOS_TAIL_H

namespace typra {

// The DOS command tail is at most 127 characters, which split into at most
// 64 arguments and, with their terminators, at most 128 bytes of text.
constexpr int tail_chars = 127;
constexpr int tail_args = 64;
constexpr int tail_text = tail_chars + 1;

// Splits the command tail (PSP offset 80h: a length byte, then the text up to
// a carriage return) into argv[1..] in text; argv[0] is "" and the vector
// ends in a null pointer. Blanks and tabs separate arguments; a double quote
// starts or ends a stretch where they don't, and is itself dropped.
// Returns argc.
int split_tail(const unsigned char* tail, char (&text)[tail_text], char* (&argv)[tail_args + 2]);

}  // namespace typra

#endif
