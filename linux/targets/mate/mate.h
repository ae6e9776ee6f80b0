#ifndef TYPRA_LINUX_TARGETS_MATE_MATE_H
#define TYPRA_LINUX_TARGETS_MATE_MATE_H

#include "linux/store/dconf.h"
#include "linux/target.h"

namespace typra {

// org.mate.peripherals-keyboard, which mate-settings-daemon applies.
extern const dconf_schema mate_schema;

extern const target mate_target;

}  // namespace typra

#endif
