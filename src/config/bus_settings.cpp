/*
 * Reads the meter's bus type, baud rate, parity and addresses, and writes a user's changes to
 * them. Each public procedure returns a BusScreen holding list contents and control changes; a
 * change goes to the meter first and is read back, so the screen shows the value the meter
 * reports. BusType steers the steps after load: it decides which baud codes are let through, which
 * parameter holds the address and which frames show, so load has to run first. busTypes_ and
 * bauds_ mirror the lists last handed out, because codes are turned into list positions through
 * them.
 */
#include "config/bus_settings.h"

#include "config/config_refresh.h"
#include "config/typed_for_meter.h"
#include "link/meter_link.h"
#include "link/reply_fields.h"
#include "platform/prompter.h"
#include "util/number_format.h"

#include <algorithm>
#include <limits>

namespace {

// Names of the controls that several methods fill. ShowBusFields spells three of them out again in
// its own table, so a renamed control has to be changed there as well.
const QString kBusType = QStringLiteral("Combo_bus_type");
const QString kBaud = QStringLiteral("Combo_baud");
const QString kParity = QStringLiteral("Combo_parity");
const QString kAddress = QStringLiteral("Text_ID");

// The codes do not rise with the rate: 0 to 4 run from 19200 down to 1200 baud, and 5 to 8 go on
// from 38400 up to 115200. The limit is therefore a bound on codes, not a comparison of speeds.
constexpr qint32 kModbusFastestCode = 4; // codes above 4 are 38400 baud and faster
constexpr qint32 kModbusFallbackCode = 0;
constexpr qint32 kBacnetFallbackCode = 1;
// Counts list positions from the top, whose codes are 4, 3 and 2. The range test for BACnet in
// baudSelected covers the same three codes, so the two have to change together.
constexpr int kBlankBacnetRates = 3; // 1200, 2400 and 4800 baud

// Clamps before the cast, which would otherwise wrap: 4294967297 would become 1 and pass for
// Modbus, while the clamped 2147483647 matches no entry.
qint32 ToCode(long long value) {
    return static_cast<qint32>(
        std::clamp<long long>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// The position of the entry that stands for the code, -1 when none does.
int EntryOf(const QList<BusListEntry>& entries, qint32 code) {
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].code == code)
            return i;
    return -1;
}

// A list position as far as the list reaches, -1 beyond it.
int PositionIn(const QList<BusListEntry>& entries, int position) {
    // Turns the "not found" result of BaudListPosition into "select nothing": with nine entries
    // position 9 gives -1. An empty list gives -1 for every position.
    return position >= 0 && position < entries.size() ? position : -1;
}

QString WholeText(const QString& reply) {
    return QString::number(ReplyWhole(reply, 6));
}

// The write prefix ends in a blank because the typed answer is appended directly: "S 039 " and
// "12" make "S 039 12", after which "R 039" fetches the value to show.
struct EditorRow {
    const char* prompt;
    const char* title;
    const char* writePrefix;
    const char* readBack;
};

} // namespace

QList<BusListEntry> BusTypeEntries(qint32 optionFlags) {
    QList<BusListEntry> entries{{QStringLiteral("None"), BusTypes::None}};
    if (!(optionFlags & OptionBits::kPulseOutput))
        entries << BusListEntry{QStringLiteral("Modbus"), BusTypes::Modbus}
                << BusListEntry{QStringLiteral("BACnet"), BusTypes::Bacnet};
    if (optionFlags & OptionBits::kSerialBus)
        entries << BusListEntry{QStringLiteral("HART"), BusTypes::Hart};
    return entries;
}

int BaudListPosition(qint32 code) {
    const auto found = std::find(kBaudCodes.begin(), kBaudCodes.end(), code);
    return static_cast<int>(found - kBaudCodes.begin());
}

QList<BusListEntry> BaudListModbus() {
    static constexpr const char* kRates[] = {"1200",  "2400",  "4800",  "9600",  "19200",
                                             "38400", "57600", "76800", "115200"};
    QList<BusListEntry> entries;
    for (size_t i = 0; i < kBaudCodes.size(); ++i)
        entries << BusListEntry{QString::fromLatin1(kRates[i]), kBaudCodes[i]};
    return entries;
}

QList<BusListEntry> BaudListBACnet() {
    QList<BusListEntry> entries = BaudListModbus();
    // Only the text is blanked. The entries stay in place with their codes, so a position from
    // BaudListPosition is valid for this list and the Modbus one alike.
    for (int i = 0; i < kBlankBacnetRates; ++i)
        entries[i].text = QStringLiteral(" ");
    return entries;
}

QList<BusListEntry> ParityEntries() {
    return {{QStringLiteral("Odd"), 0}, {QStringLiteral("Even"), 1}, {QStringLiteral("None"), 2}};
}

// Every control in the table gets an explicit show or hide, so nothing of the previous bus stays
// visible. None hides all twelve and HART leaves just the address frame and its box. The bus type
// list is not in the table, so it is left as it is.
void ShowBusFields(qint32 busType, ScreenChanges& changes) {
    const bool modbus = busType == BusTypes::Modbus;
    const bool bacnet = busType == BusTypes::Bacnet;
    const bool hart = busType == BusTypes::Hart;
    const std::pair<const char*, bool> shown[] = {
        {"Frame_baud", modbus || bacnet},
        {"Combo_baud", modbus || bacnet},
        {"Frame_parity", modbus},
        {"Combo_parity", modbus},
        {"Frame_address", modbus || bacnet || hart},
        {"Text_ID", modbus || bacnet || hart},
        {"Frame_bacnet_max_master", bacnet},
        {"Text_bacnet_max_master", bacnet},
        {"Frame_bacnet_id", bacnet},
        {"Text_bacnet_id", bacnet},
        {"Frame_bacnet_name", bacnet},
        {"Text_bacnet_name", bacnet},
    };
    for (const auto& [control, on] : shown)
        changes.show(QString::fromLatin1(control), on);
}

// The prompter is held by reference and must outlive this object.
BusSettings::BusSettings(const ConfigMeter& meter, Prompter& prompter) : meter_(meter), prompter_(prompter) {}

QString BusSettings::read(const char* command) const {
    return meter_.read(QString::fromLatin1(command));
}

void BusSettings::write(const QString& command) const {
    // A write that fails is not reported: the read-back that follows shows what the meter holds.
    std::ignore = meter_.write(command);
}

// Both copies are set together, since the baud selections look positions up in bauds_ and would
// mark the wrong row if the window showed another list.
void BusSettings::fillBauds(BusScreen& screen, const QList<BusListEntry>& entries) {
    bauds_ = entries;
    screen.bauds = entries;
}

BusScreen BusSettings::load() {
    BusScreen screen;
    ScreenChanges& changes = screen.changes;
    screen.parities = ParityEntries();

    BusType = ToCode(ReplyWhole(read("R 125"), 7, 1));
    const qint32 bits =
        ToCode(ReplyWhole(read("R 247"), 6)) & (OptionBits::kPulseOutput | OptionBits::kSerialBus);
    busTypes_ = BusTypeEntries(bits);
    screen.busTypes = busTypes_;
    // A type that the option bits do not offer selects nothing, yet BusType keeps it: with the
    // pulse bit set and type 1 the list holds no Modbus entry, but the Modbus fields and address
    // are still used below.
    changes.select(kBusType, EntryOf(busTypes_, BusType));
    if (BusType == BusTypes::Bacnet)
        fillBauds(screen, BaudListBACnet());
    else if (BusType == BusTypes::Modbus)
        fillBauds(screen, BaudListModbus());

    const QString baud = read("R 121");
    // Without a reply to the baud read the remaining reads are skipped and all bus frames are
    // hidden. BusType still holds the type read above.
    if (baud.isEmpty()) {
        ShowBusFields(BusTypes::None, changes);
        return screen;
    }
    // The baud list must already be filled here. Code 0 lands on position 4, the 19200 entry; for
    // None and HART no list was filled in this call.
    changes.select(kBaud, PositionIn(bauds_, BaudListPosition(ToCode(ReplyWhole(baud, 7, 1)))));
    changes.select(kParity, PositionIn(ParityEntries(), ToCode(ReplyWhole(read("R 122"), 7, 1))));
    ReadBusAddress(changes);
    if (BusType == BusTypes::Bacnet) {
        changes.setText(QStringLiteral("Text_bacnet_max_master"), ReplyText(read("R 281"), 6).toString());
        changes.setText(QStringLiteral("Text_bacnet_id"), ReplyText(read("R 283"), 6).toString());
        changes.setText(QStringLiteral("Text_bacnet_name"), ReplyText(read("R 282"), 6).toString());
    }
    ShowBusFields(BusType, changes);
    return screen;
}

// Goes by BusType, so callers set it first. Each bus keeps its address in a parameter of its own,
// but all share one text box; for None nothing is read and the box is left alone.
void BusSettings::ReadBusAddress(ScreenChanges& changes) {
    const char* command = nullptr;
    switch (BusType) {
    case BusTypes::Modbus:
        command = "R 039";
        break;
    case BusTypes::Bacnet:
        command = "R 280";
        break;
    case BusTypes::Hart:
        command = "R 419";
        break;
    default:
        return;
    }
    changes.setText(kAddress, WholeText(read(command)));
}

BusScreen BusSettings::busTypeSelected(qint32 code) {
    BusScreen screen;
    write(QStringLiteral("S 125 ") + SignedNumberText(code));
    // Taken from the meter, not from the pick, because the steps below and later baud and address
    // edits must follow the bus that is really in force.
    BusType = ToCode(ReplyWhole(read("R 125"), 7));
    // The list shows the bus the meter took, which is the one picked unless the meter turned it down.
    screen.changes.select(kBusType, EntryOf(busTypes_, BusType));
    // For None and HART neither branch runs: screen.bauds stays unset and bauds_ keeps its earlier
    // list, while ShowBusFields hides the baud controls.
    if (BusType == BusTypes::Modbus)
        fillBauds(screen, BaudListModbus());
    else if (BusType == BusTypes::Bacnet)
        fillBauds(screen, BaudListBACnet());
    ShowBusFields(BusType, screen.changes);
    ReadBusAddress(screen.changes);
    return screen;
}

BusScreen BusSettings::baudSelected(qint32 code) {
    BusScreen screen;
    if (BusType == BusTypes::Modbus) {
        // A pick of 57600 (code 6) is sent as code 0, and the read-back then moves the selection
        // to 19200.
        if (code > kModbusFastestCode)
            code = kModbusFallbackCode;
    } else if (BusType == BusTypes::Bacnet) {
        // These are the blank rows. Picking one sends code 1, so the selection jumps to 9600, the
        // first row with a text.
        if (code >= 2 && code <= 4)
            code = kBacnetFallbackCode;
    } else {
        return screen;
    }
    write(QStringLiteral("S 121 ") + SignedNumberText(code));
    const qint32 taken = ToCode(ReplyWhole(read("R 121"), 7));
    screen.changes.select(kBaud, PositionIn(bauds_, BaudListPosition(taken)));
    return screen;
}

BusScreen BusSettings::paritySelected(qint32 code) {
    BusScreen screen;
    write(QStringLiteral("S 122 ") + SignedNumberText(code));
    const qint32 taken = ToCode(ReplyWhole(read("R 122"), 7));
    screen.changes.select(kParity, PositionIn(ParityEntries(), taken));
    return screen;
}

// An empty answer returns before the check, so callers treat a cancelled box and an empty one
// alike: nothing is written and no control changes.
std::optional<QString> BusSettings::ask(const QString& prompt, const QString& title) {
    const QString answer = prompter_.input(prompt, title);
    if (answer.isEmpty() || !CheckTypedForMeter(answer, prompter_))
        return std::nullopt;
    return answer;
}

BusScreen BusSettings::editAddress() {
    static constexpr EditorRow kModbus = {"Enter Meter address", "Meter Address", "S 039 ", "R 039"};
    static constexpr EditorRow kBacnet = {"Enter MAC address", "BACnet Meter Address", "S 280 ", "R 280"};
    static constexpr EditorRow kHart = {"Enter HART address", "HART Meter Address", "S 419 ", "R 419"};
    BusScreen screen;
    // With no bus there is no row, so the user is not asked anything.
    const EditorRow* row = BusType == BusTypes::Modbus   ? &kModbus
                           : BusType == BusTypes::Bacnet ? &kBacnet
                           : BusType == BusTypes::Hart   ? &kHart
                                                         : nullptr;
    if (!row)
        return screen;
    const std::optional<QString> answer =
        ask(QString::fromLatin1(row->prompt), QString::fromLatin1(row->title));
    if (!answer)
        return screen;
    write(QString::fromLatin1(row->writePrefix) + *answer);
    screen.changes.setText(kAddress, WholeText(read(row->readBack)));
    return screen;
}

BusScreen BusSettings::editBacnet(BacnetField field) {
    struct BacnetEditor {
        EditorRow row;
        const char* box;
        bool whole; // the box shows the value as a whole number, else the reply's text
    };
    // Indexed by the value of BacnetField, so the rows must stay in the order MaxMaster, Id, Name.
    static constexpr BacnetEditor kEditors[] = {
        {{"Enter Max Master", "BACnet Max Master", "S 281 ", "R 281"}, "Text_bacnet_max_master", true},
        {{"Enter MAC Address", "BACnet MAC Address", "S 283 ", "R 283"}, "Text_bacnet_id", true},
        {{"Enter BACnet Name", "BACnet Name", "S 282 ", "R 282"}, "Text_bacnet_name", false},
    };
    const BacnetEditor& editor = kEditors[static_cast<int>(field)];
    BusScreen screen;
    const std::optional<QString> answer =
        ask(QString::fromLatin1(editor.row.prompt), QString::fromLatin1(editor.row.title));
    if (!answer)
        return screen;
    write(QString::fromLatin1(editor.row.writePrefix) + *answer);
    const QString reply = read(editor.row.readBack);
    screen.changes.setText(QString::fromLatin1(editor.box),
                           editor.whole ? WholeText(reply) : ReplyText(reply, 6).toString());
    return screen;
}
