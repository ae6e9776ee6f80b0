#ifndef TYPRA_LINUX_TARGETS_GNOME_GNOME_H
#define TYPRA_LINUX_TARGETS_GNOME_GNOME_H

#include <stddef.h>
#include <stdint.h>

#include "linux/target.h"

namespace typra {

// A dconf changeset: the GVariant a{smv} that dconf's Writer.Change takes,
// in GVariant's little-endian serialization, setting repeat, delay and
// repeat-interval of org.gnome.desktop.peripherals.keyboard at once.
// Returns its size, 0 when it doesn't fit.
size_t gnomechangeset(const setting& want, uint8_t* out, size_t size);

// The number a key holds in dconf's database, a GVDB file: type 'u' or
// 'b' (as 0 or 1). False when the key isn't there with that type, or the
// file isn't a little-endian GVDB file.
bool dconfvalue(const uint8_t* db, size_t n, const char* key, char type, uint32_t& value);

extern const target gnometarget;

}  // namespace typra

#endif
