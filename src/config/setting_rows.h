#pragma once

#include "catalogue/param_catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <span>

// What the configuration window shows of each setting, how the refresh reads it and how its box edits it:
// one row per control. The refresh, the layout and the editors all work from these rows, so a setting is
// added, moved or renamed here and nowhere else.

// How the refresh shows what it read.
enum class RowKind {
    Number,     // prefix, the number by pattern, a blank and the unit when the row has one, suffix
    Text,       // prefix and the reply's text from position on, as it stands
    Masked,     // one '*' per character of the reply: the value itself is never shown
    List,       // the entry at the whole number read; a number the list has no entry for ends the refresh
    PulseWidth, // shown only while the pulse type is offered and set to a width of its own
};

// Where the layout puts a row's control. Elsewhere: the window places it itself (lists, captions).
enum class RowPlace { Elsewhere, Settings, Reference, AlarmLimits, Output420, PulseScaling };

// What a box shows after its editor's write.
enum class EditorShows {
    NumberAndUnit, // the value read back, a blank and the unit
    Number,        // the value read back alone
    MaxFlow,       // "Max Flow=", the value, a blank and the flow unit
    PulseWidth,    // "Pls width=", the value, a blank and "Ms"
    Unchanged,     // nothing until the follow-up refresh
};
// What the window runs once the editor is done.
enum class EditorThen { Nothing, FreqValues, CfgScreen };

struct SettingRow {
    const char* control;
    RowKind kind = RowKind::Number;

    // The refresh: the read as sent, the reply's characters used from position (length -1: the rest).
    const char* read = "";
    int position = 6;
    int length = -1;
    const char* pattern = ""; // a number pattern ("0.###"); empty: the number with its sign blank
    const char* prefix = "";
    const char* suffix = "";
    qint32 unitKind = UnitKinds::None;  // the meter's current unit of that kind, after a blank
    bool unitFollowsLoopOutput = false; // the temperature unit while the 4-20 mA output carries temperature
    QStringList (*entries)() = nullptr; // a list's entries
    bool fullModelOnly = false;         // not read from a partner model, which has no display

    // The layout: where, in which order within its place, with which caption and first text.
    RowPlace place = RowPlace::Elsewhere;
    int slot = 0;
    const char* label = "";
    const char* initial = "";
    bool enabled = true;

    // The editor: none without a prompt. Its write is "S" and the parameter; its read-back is sent as
    // written here (trailing blank included), none when empty.
    const char* prompt = nullptr;
    const char* title = "Q-7300View"; // empty: the program's default title
    int parameter = 0;
    const char* readBack = "";
    int readBackLength = -1;
    EditorShows shows = EditorShows::NumberAndUnit;
    EditorThen then = EditorThen::Nothing;

    QString name() const { return QString::fromLatin1(control); }
};

// Every row, in the order the refresh reads them.
std::span<const SettingRow> SettingRows();
// The rows of a place, in their slot order.
QList<const SettingRow*> RowsAt(RowPlace place);
