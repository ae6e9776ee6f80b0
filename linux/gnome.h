#ifndef TYPRA_LINUX_GNOME_H
#define TYPRA_LINUX_GNOME_H

#include <stddef.h>
#include <stdint.h>

#include "linux/target.h"

namespace typra {

// A dconf changeset: the GVariant a{smv} that dconf's Writer.Change takes,
// in GVariant's little-endian serialization, setting repeat, delay and
// repeat-interval of org.gnome.desktop.peripherals.keyboard at once.
// Returns its size, 0 when it doesn't fit.
size_t gnomechangeset(const setting& want, uint8_t* out, size_t size);

extern const target gnometarget;

}  // namespace typra

#endif
