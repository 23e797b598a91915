#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a configuration procedure found for the controls of its window, by the controls' object names, in
// the order it found it. The window shows the changes; a command-line tool prints them; tests read them.
struct ScreenChange {
    enum class Kind {
        Text,  // a box's text, a label's or a frame's caption
        Entry, // the selected entry of a list (-1: none)
        Shown, // visible or hidden
        Alert, // marked as wrong (light red) or back to normal
    };
    QString control;
    int index = -1; // the member of a control array, -1 for a single control
    Kind kind = Kind::Text;
    QString text;
    int entry = -1;
    bool on = false;
};

class ScreenChanges {
public:
    void setText(const QString& control, const QString& text, int index = -1);
    void select(const QString& control, int entry);
    void show(const QString& control, bool shown);
    void alert(const QString& control, int index, bool on);
    // Something the user must be told besides what the controls show (a value the meter did not keep).
    void tell(const QString& text) { notices_ << text; }

    const QList<ScreenChange>& items() const { return items_; }
    const QStringList& notices() const { return notices_; }

    // The last change of that kind made to a control, or nothing when it was not touched.
    std::optional<QString> textOf(const QString& control, int index = -1) const;
    std::optional<int> entryOf(const QString& control) const;
    std::optional<bool> shownOf(const QString& control) const;
    std::optional<bool> alertOf(const QString& control, int index) const;

private:
    const ScreenChange* last(const QString& control, int index, ScreenChange::Kind kind) const;

    QList<ScreenChange> items_;
    QStringList notices_;
};
