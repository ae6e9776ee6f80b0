#ifndef TYPRA_LINUX_TARGETS_LXQT_LXQT_H
#define TYPRA_LINUX_TARGETS_LXQT_LXQT_H

#include "linux/target.h"

namespace typra {

// lxqt/session.conf's [Keyboard] delay and interval, which lxqt-session
// applies when it starts; X11's row sets the repeat now.
extern const target lxqttarget;

}  // namespace typra

#endif
