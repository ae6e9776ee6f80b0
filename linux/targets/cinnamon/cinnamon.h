/*
 * Declares Cinnamon's schema, which the dconf tests also read, and the target that the table
 * lists.
 */
#ifndef TYPRA_LINUX_TARGETS_CINNAMON_CINNAMON_H
#define TYPRA_LINUX_TARGETS_CINNAMON_CINNAMON_H

#include "linux/store/dconf.h"
#include "linux/target.h"

namespace typra {

// org.cinnamon.desktop.peripherals.keyboard, which muffin applies.
extern const dconf_schema cinnamon_schema;

extern const target cinnamon_target;

}  // namespace typra

#endif
