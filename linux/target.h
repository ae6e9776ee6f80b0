#ifndef TYPRA_LINUX_TARGET_H
#define TYPRA_LINUX_TARGET_H

#include <stddef.h>
#include <stdint.h>

#include "kbdservice/setting.h"
#include "linux/session/session.h"

namespace typra {

// What a target is, which decides when choose() takes it: a desktop's own
// repeat whenever it is present; a fallback, present, only when no target
// above it was taken (it stands in for them); a target behind a desktop (the
// virtual console typra runs on) only beside a target above it that was taken.
enum class kind : uint8_t { desktop, fallback, behind };

// What keeps key repeat. apply() sets it, reads it back and returns true
// only when the target now holds the setting; otherwise it writes the
// cause and what helps into detail (NUL-terminated, cut to size). A target
// that took it but knows the user types where it did not reach writes that
// place and why into detail all the same ("NAME (why; remedy)"): apply_all
// lists it as not changed. A desktop's target holds what shows it serves the
// session, and is present when it does, without a present() of its own.
struct target {
	const char* name;  // for the diagnostic
	typra::kind kind;
	bool (*present)(const session& s);
	bool (*apply)(const session& s, const setting& want, char* detail, size_t size);
	const typra::signs* signs = nullptr;
	// It writes the store of the session's user (files, the session bus,
	// the compositor's socket): apply_all does not apply it in another
	// user's session.
	bool user_store = false;
};

constexpr int max_targets = 16;

// Every target: desktops first, then the fallbacks and what stands behind them.
extern const target* const targets[];
extern const int n_targets;

// The desktops of table's targets into known (room for max_targets), in table
// order, as read_session takes them; returns how many.
int desktops_of(const target* const* table, int n, const signs** known);

// The targets present in s that their kind lets in, in table order, into
// chosen (room for max_targets); returns how many.
int choose(const session& s, const target* const* table, int n, const target** chosen);

// Applies want to every chosen target, but for a user_store target in another
// user's session (foreign_session()). Returns the length of the one line for
// standard error when any of them did not take it, 0 when all did.
size_t apply_all(const session& s, const setting& want, const target* const* chosen, int count,
	char* line, size_t size);

}  // namespace typra

#endif
