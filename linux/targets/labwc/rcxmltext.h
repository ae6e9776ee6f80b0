#ifndef TYPRA_LINUX_TARGETS_LABWC_RCXMLTEXT_H
#define TYPRA_LINUX_TARGETS_LABWC_RCXMLTEXT_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// rc.xml's characters as libxml2 reads them (XML 1.0, fifth edition).

// The encodings typra checks byte by byte; a file declared in any other is
// left alone.
enum class rcxml_encoding : uint8_t { utf8, latin1, ascii };

// The encoding an encoding="NAME" declares, by libxml2's names for these
// three in any case: false for another.
bool rcxml_encoding_named(const char* name, size_t len, rcxml_encoding& e);

// The character at in[i]: its length, 0 when the bytes are not one in e
// (UTF-8 checked whole: no overlong form, surrogate or code past U+10FFFF).
size_t rcxml_char(const char* in, size_t n, size_t i, rcxml_encoding e, uint32_t& c);

// XML's Char: what a document may hold at all.
bool rcxml_is_char(uint32_t c);
// NameStartChar and NameChar without the colon, which namespaces keep for
// the prefix.
bool rcxml_name_start(uint32_t c);
bool rcxml_name_char(uint32_t c);

bool rcxml_blank(char c);

// A reference at in[i] ('&' ... ';'): its length and the character it
// stands for; 0 when it is not &#N;, &#xH; of a Char or one of XML's five
// entities (a file's own entities are refused before this is asked).
size_t rcxml_reference(const char* in, size_t n, size_t i, uint32_t& c);

}  // namespace typra

#endif
