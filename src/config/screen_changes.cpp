/*
 * Keeps an ordered record of what should change on the screen and answers questions about it. The
 * recording methods append an entry built by Change and never replace an older one; the query
 * methods go through last(), which searches from the newest entry back.
 */
#include "config/screen_changes.h"

#include <algorithm>

namespace {
ScreenChange Change(const QString& control, int index, ScreenChange::Kind kind) {
    ScreenChange change;
    change.control = control;
    change.index = index;
    change.kind = kind;
    return change;
}
} // namespace

void ScreenChanges::setText(const QString& control, const QString& text, int index) {
    ScreenChange change = Change(control, index, ScreenChange::Kind::Text);
    change.text = text;
    items_.append(change);
}

void ScreenChanges::select(const QString& control, int entry) {
    // Index -1 stands for the control as a whole; entryOf has to look with the same index to find
    // the change.
    ScreenChange change = Change(control, -1, ScreenChange::Kind::Entry);
    change.entry = entry;
    items_.append(change);
}

void ScreenChanges::show(const QString& control, bool shown) {
    ScreenChange change = Change(control, -1, ScreenChange::Kind::Shown);
    change.on = shown;
    items_.append(change);
}

void ScreenChanges::alert(const QString& control, int index, bool on) {
    ScreenChange change = Change(control, index, ScreenChange::Kind::Alert);
    change.on = on;
    items_.append(change);
}

const ScreenChange* ScreenChanges::last(const QString& control, int index, ScreenChange::Kind kind) const {
    // Kind, index and control must all match. After a select and a setText on one combo box,
    // entryOf still finds the position and textOf the text.
    const auto found = std::find_if(items_.crbegin(), items_.crend(), [&](const ScreenChange& c) {
        return c.kind == kind && c.index == index && c.control == control;
    });
    // Points into items_, so it is good only until the next append; the callers copy the value out
    // at once.
    return found == items_.crend() ? nullptr : &*found;
}

std::optional<QString> ScreenChanges::textOf(const QString& control, int index) const {
    const ScreenChange* c = last(control, index, ScreenChange::Kind::Text);
    return c ? std::optional<QString>(c->text) : std::nullopt;
}

std::optional<int> ScreenChanges::entryOf(const QString& control) const {
    const ScreenChange* c = last(control, -1, ScreenChange::Kind::Entry);
    return c ? std::optional<int>(c->entry) : std::nullopt;
}

// An empty result means no change was recorded, which differs from a recorded false; testing the
// optional itself would mix up the two.
std::optional<bool> ScreenChanges::shownOf(const QString& control) const {
    const ScreenChange* c = last(control, -1, ScreenChange::Kind::Shown);
    return c ? std::optional<bool>(c->on) : std::nullopt;
}

std::optional<bool> ScreenChanges::alertOf(const QString& control, int index) const {
    const ScreenChange* c = last(control, index, ScreenChange::Kind::Alert);
    return c ? std::optional<bool>(c->on) : std::nullopt;
}
