/*
 * Picks the targets that fit a session, applies a setting through them and writes one line if
 * something was not changed. choose walks the table once in order, so a target's kind is weighed
 * against those already taken above it. apply_all then goes through the chosen ones to the end,
 * even after a failure, and names the failed before the changed.
 */
#include "linux/target.h"

#include <stddef.h>

#include "kbdservice/setting.h"
#include "linux/io/deadline.h"
#include "linux/session/desktop.h"
#include "linux/session/session.h"
#include "text/text.h"

namespace typra {

int desktops_of(const target* const* table, int n, const signs** known)
{
	int k = 0;
	for (int i = 0; i < n && k < max_targets; ++i)
		if (table[i]->signs)
			known[k++] = table[i]->signs;
	return k;
}

int choose(const session& s, const target* const* table, int n, const target** chosen)
{
	int k = 0;
	for (int i = 0; i < n && k < max_targets; ++i) {
		const target& t = *table[i];
		const bool taken = k > 0;  // targets above this one
		const bool lets = t.kind == kind::desktop || (t.kind == kind::fallback && !taken) ||
				  (t.kind == kind::behind && taken);
		if (lets && (t.present ? t.present(s) : t.signs && serves(s, *t.signs)))
			chosen[k++] = table[i];
	}
	return k;
}

size_t apply_all(const session& s, const setting& want, const target* const* chosen, int count,
	char* line, size_t size)
{
	const int n = count < max_targets ? count : max_targets;
	bool took[max_targets] = {};
	char detail[max_targets][256];
	bool all = true;
	for (int i = 0; i < n; ++i) {
		detail[i][0] = '\0';
		// Asked before the time left, so that another user's session is given as the cause even
		// when the run is spent.
		if (chosen[i]->user_store && foreign_session(s, detail[i], sizeof detail[i]))
			took[i] = false;
		else if (run_left() > 0)
			took[i] = chosen[i]->apply(s, want, detail[i], sizeof detail[i]);
		else
			copy(detail[i], sizeof detail[i], "no time left");
		// A target that took the setting but left a detail still causes a line.
		all = all && took[i] && !detail[i][0];
	}
	if (all || size < 2) {
		if (size > 0)
			line[0] = '\0';
		return 0;
	}
	// typra: keyboard repeat not changed: A (why; remedy); B (...); changed: C, D
	text out(line, size - 1);  // room for the line ending
	out.add("typra: keyboard repeat not changed: ");
	const char* sep = "";
	for (int i = 0; i < n; ++i) {
		if (took[i] && !detail[i][0])
			continue;
		out.add(sep);
		if (took[i]) {
			out.clean(detail[i]);  // the place it did not reach, named by it
		} else {
			out.add(chosen[i]->name);
			if (detail[i][0]) {
				out.add(" (");
				out.clean(detail[i]);  // it holds what others said
				out.add(")");
			}
		}
		sep = "; ";
	}
	sep = "; changed: ";
	for (int i = 0; i < n; ++i) {
		if (!took[i])
			continue;
		out.add(sep);
		out.add(chosen[i]->name);
		sep = ", ";
	}
	const size_t used = out.used();
	// With size 12, ten characters of text are kept and these two bytes fill the rest.
	line[used] = '\n';
	line[used + 1] = '\0';
	return used + 1;
}

}  // namespace typra
