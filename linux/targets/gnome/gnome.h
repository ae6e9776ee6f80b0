#ifndef TYPRA_LINUX_TARGETS_GNOME_GNOME_H
#define TYPRA_LINUX_TARGETS_GNOME_GNOME_H

#include <stddef.h>
#include <stdint.h>

#include "linux/store/dconf.h"
#include "linux/target.h"

namespace typra {

// The changeset typra sends to dconf: repeat, delay and repeat-interval of
// org.gnome.desktop.peripherals.keyboard at once (dconf_changeset).
size_t gnome_changeset(const setting& want, uint8_t* out, size_t size);

extern const target gnome_target;
// Phosh: phoc follows GNOME's keys, so the same target under phoc's name.
extern const target phosh_target;

}  // namespace typra

#endif
