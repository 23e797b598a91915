#pragma once

#include "config/config_meter.h"
#include "config/screen_changes.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

class Prompter;

// The meter's field bus (parameter 125).
namespace BusTypes {
enum : qint32 { None = 0, Modbus = 1, Hart = 4, Bacnet = 5 };
}

// One entry of a bus settings list: what it shows and the code the meter takes for it.
struct BusListEntry {
    QString text;
    qint32 code = 0;
    bool operator==(const BusListEntry&) const = default;
};

// The bus types the option bits (parameter 247) offer: "None" always, "Modbus" and "BACnet" when the
// pulse board (bit value 1) does not take the bus's place, "HART" with its board (bit value 4). Bits 0 give
// None, Modbus, BACnet; 1 gives None; 5 gives None, HART; the other bits are not looked at.
QList<BusListEntry> BusTypeEntries(qint32 optionFlags);

// The baud list positions' codes (parameter 121): 1200 baud is code 4, 19200 code 0, 115200 code 8.
inline constexpr std::array<qint32, 9> kBaudCodes = {4, 3, 2, 1, 0, 5, 6, 7, 8};
// The first list position whose code is this one; 9 (past the list) when none is.
int BaudListPosition(qint32 code);
// The nine rates with their codes; BACnet's list has a blank for each rate below 9600.
QList<BusListEntry> BaudListModbus();
QList<BusListEntry> BaudListBACnet();
// Parity codes (parameter 122) are the list positions.
QList<BusListEntry> ParityEntries();

// Shows the frames that belong to a bus type and hides the others.
void ShowBusFields(qint32 busType, ScreenChanges& changes);

// What one step of the serial bus window found: lists to fill anew (with nothing selected) and then the
// changes to its controls, by object name.
struct BusScreen {
    std::optional<QList<BusListEntry>> busTypes; // Combo_bus_type
    std::optional<QList<BusListEntry>> bauds;    // Combo_baud
    std::optional<QList<BusListEntry>> parities; // Combo_parity
    ScreenChanges changes;
};

// The BACnet values that have an editor of their own.
enum class BacnetField { MaxMaster, Id, Name };

// The serial bus settings as plain procedures: every change is written at once and read back, and what
// the meter then reports is selected. A list entry is selected by the code it stands for, so a code the
// list has no entry for selects nothing rather than a neighbour; selecting never writes.
class BusSettings {
public:
    BusSettings(const ConfigMeter& meter, Prompter& prompter);

    // Reads the bus type, the option bits and the bus's settings.
    BusScreen load();
    // A user's pick in each list, by the code of the entry picked.
    BusScreen busTypeSelected(qint32 code);
    BusScreen baudSelected(qint32 code);
    BusScreen paritySelected(qint32 code);
    // The editors: an input box, the answer written as typed, the value read back.
    BusScreen editAddress();
    BusScreen editBacnet(BacnetField field);

    // The bus type the meter last reported.
    qint32 BusType = BusTypes::None;

private:
    void fillBauds(BusScreen& screen, const QList<BusListEntry>& entries);
    void ReadBusAddress(ScreenChanges& changes);
    QString read(const char* command) const;
    void write(const QString& command) const;
    // The answer to an input box, or nothing when the user gave none (or one the meter cannot take).
    std::optional<QString> ask(const QString& prompt, const QString& title);

    ConfigMeter meter_;
    Prompter& prompter_;
    QList<BusListEntry> busTypes_; // what the lists hold, to find the entry of a code
    QList<BusListEntry> bauds_;
};
