#pragma once

#include "catalogue/param_catalogue.h"
#include "config/screen_changes.h"
#include "config/setting_rows.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

struct ConfigMeter;
struct CurrentUnits;

// The editors of the configuration window's numeric boxes: each asks for a value, writes it with one "S"
// command, reads back what the meter kept and shows it. The window asks; everything from the answer on is
// here, so a command-line tool can change a setting the same way.

struct SettingEditor {
    QString box;
    QString prompt;
    QString title; // empty: the program's default title
    int parameter = 0;
    QString readBack;    // the read command as sent, trailing blank included; empty: no read-back
    int readLength = -1; // the characters of the reply used from position 6; -1: the rest
    EditorShows shows = EditorShows::NumberAndUnit;
    qint32 unitKind = UnitKinds::None; // Flow, Temperature or Pressure: the meter's current unit
    EditorThen then = EditorThen::Nothing;
};

// The unit of the setting a box's editor writes to parameter, in the meter's current units; empty when no
// editor writes it or it has no unit. The catalogue knows no unit for these settings; the boxes do.
QString SettingUnitOf(int parameter, const CurrentUnits& units);

// The editors of every numeric box but the pipe size, which has one of its own below: the setting rows
// with a prompt.
const QList<SettingEditor>& SettingEditors();
// The editor of a box, or nullptr when the box has none of this kind.
const SettingEditor* FindSettingEditor(const QString& box);

// A typed answer. Cancel and an empty answer send nothing; so does an answer that is not a number at all,
// which would otherwise write 0 in place of a typo. A number is read whole in the program's form ("1e3")
// or the user's regional one ("12,5" under a decimal comma); failing that, its leading number is taken.
struct TypedAnswer {
    enum class Kind { Cancelled, Number, NotANumber };
    Kind kind = Kind::Cancelled;
    double value = 0;
};
TypedAnswer ReadTypedAnswer(const QString& typed, const QLocale& locale = QLocale());
// What the user is told when the answer is not a number.
QString NotANumberMessage(const QString& typed);

// "S 029 " and the value with its sign blank (" 12.5", "-3", " .5"), without the carriage return.
QString SettingWriteCommand(int parameter, double value);

// What the user is told when the read-back does not stand for the value written (by the restore's rule): the
// box shows what the meter holds, never silently in place of what was typed. An empty read-back reply is a
// meter that did not answer.
QString NotKeptMessage(double written, const QString& keptReply);

// Writes the value, reads it back where the editor does, and gives the box's new text; a value the meter
// did not keep is told.
ScreenChanges RunSettingEditor(const ConfigMeter& meter, const SettingEditor& editor, double value);

// The pipe size, in the pipe unit of the meter's flow unit: "in" when that unit is "In", otherwise "mm".
QString PipeUnitWord(const CurrentUnits& units);
QString PipeSizePrompt(const CurrentUnits& units);
// What the box shows while the write runs: the answer as typed and the unit word.
QString PipeSizeTypedText(const QString& typed, const CurrentUnits& units);
// Always the meter's form, a point and 8 decimals, whatever the user's locale: the meter takes nothing else.
QString PipeSizeCommand(double value);
// Writes the size; the box shows the meter's echo with 3 decimals in the user's format and the unit word
// (0.000 when the echo is missing).
QString RunPipeSizeEditor(const ConfigMeter& meter, double value, const QLocale& locale = QLocale());

// The user password: written as typed, read back, and shown as one mask character per character.
QString RunPasswordEditor(const ConfigMeter& meter, const QString& password);

// One gas percentage, box index of the mix frame: written, read back into the box (a value the meter did not
// keep is told), then the mix checked with the boxes as they now stand.
ScreenChanges RunGasPercentEditor(const ConfigMeter& meter, int index, double value, QStringList boxTexts);
