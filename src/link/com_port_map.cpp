/*
 * Maps COM numbers to serial devices through symbolic links named COM1, COM2 and so on in one
 * folder. The links themselves are the map: queries read the folder afresh, and assign and remove
 * change it on disk. A number can be unmapped, present, or mapped to a device that is unplugged,
 * in which case it stays reserved. adoptNewDevices builds on the other methods to give adapters
 * without a number the next free one.
 */
#include "link/com_port_map.h"

#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

QString linkName(int comNumber) {
    return QStringLiteral("COM%1").arg(comNumber);
}

bool inRange(int comNumber) {
    return comNumber >= 1 && comNumber <= ComPortMap::kMaxPort;
}

// A dangling link (its device unplugged) still holds its number, so existence alone is not enough.
bool occupied(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() || info.exists();
}

} // namespace

ComPortMap::ComPortMap(QString folder, QString adapterIdFolder)
    : folder_(std::move(folder)), adapterIdFolder_(std::move(adapterIdFolder)) {}

QString ComPortMap::defaultFolder() {
    return defaultFolder(FileSettingsStore::defaultFolder());
}

QString ComPortMap::defaultFolder(const QString& settingsFolder) {
    // The environment variable comes before the settings folder and is used as it stands.
    const QString fromEnvironment = qEnvironmentVariable("Q7300_PORT_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(settingsFolder).filePath(QStringLiteral("ports"));
}

QString ComPortMap::linkPath(int comNumber) const {
    // The empty path is the sign for a number out of range; devicePath, presence and remove test
    // for it before touching the disk.
    if (!inRange(comNumber))
        return QString();
    return QDir(folder_).filePath(linkName(comNumber));
}

QString ComPortMap::devicePath(int comNumber) const {
    const QString path = linkPath(comNumber);
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    // One level only: the target is the stable by-id name, not the ttyUSB node it happens to point at now.
    return info.isSymLink() ? info.symLinkTarget() : QString();
}

bool ComPortMap::isMapped(int comNumber) const {
    return !devicePath(comNumber).isEmpty();
}

ComPortMap::Presence ComPortMap::presence(int comNumber) const {
    const QString path = linkPath(comNumber);
    if (path.isEmpty() || !occupied(path))
        return Presence::Unmapped;
    // exists() follows the whole chain, by-id link included, down to the device node.
    return QFileInfo::exists(path) ? Presence::Present : Presence::DeviceMissing;
}

// Compares cleaned absolute paths with each link's direct target. A link to a by-id name is
// therefore not found by the ttyUSB node behind it. If several numbers share a device the lowest
// is returned, and 0 means none.
int ComPortMap::numberOf(const QString& devicePath) const {
    if (devicePath.isEmpty())
        return 0;
    const QString wanted = QDir::cleanPath(QFileInfo(devicePath).absoluteFilePath());
    for (int n : mappedNumbers())
        if (QDir::cleanPath(this->devicePath(n)) == wanted)
            return n;
    return 0;
}

QList<int> ComPortMap::mappedNumbers() const {
    // Takes COM7 but not COM07 or com7, so a number has just one valid name. Up to three digits
    // pass here; the range check below does the rest.
    static const QRegularExpression pattern(QStringLiteral("^COM([1-9][0-9]{0,2})$"));
    QList<int> numbers;
    const QStringList names =
        QDir(folder_).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const int n = match.captured(1).toInt();
        if (inRange(n) && isMapped(n))
            numbers.append(n);
    }
    // The folder lists by name, which puts COM10 before COM2.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

int ComPortMap::firstFreeFrom(int start) const {
    // Tests occupied, not isMapped, so an unplugged adapter's number, or one blocked by a plain
    // file, is not given away. Returns 0 when none is left.
    for (int n = std::max(start, 1); n <= kMaxPort; ++n)
        if (!occupied(linkPath(n)))
            return n;
    return 0;
}

bool ComPortMap::assign(int comNumber, const QString& devicePath, QString* error) {
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!inRange(comNumber))
        return fail(QStringLiteral("COM%1 is not a port number from 1 to %2").arg(comNumber).arg(kMaxPort));
    if (devicePath.isEmpty())
        return fail(QStringLiteral("no device given for COM%1").arg(comNumber));
    if (!QDir().mkpath(folder_))
        return fail(QStringLiteral("cannot create the port folder %1").arg(folder_));
    const QString link = linkPath(comNumber);
    // QFile::link does not overwrite, so the old entry goes first. If linking then fails, the
    // number is left unmapped. The checks on number and device come earlier, so bad arguments
    // change nothing.
    if (occupied(link) && !QFile::remove(link))
        return fail(QStringLiteral("cannot replace %1").arg(link));
    if (!QFile::link(devicePath, link))
        return fail(QStringLiteral("cannot link %1 to %2").arg(link, devicePath));
    return true;
}

void ComPortMap::remove(int comNumber) {
    const QString link = linkPath(comNumber);
    // Deletes the link only, not the device it names; a plain file of that name stays.
    if (!link.isEmpty() && QFileInfo(link).isSymLink())
        QFile::remove(link);
}

int ComPortMap::adoptNewDevices(const QString& byIdFolder) {
    const QDir ids(byIdFolder);
    if (!ids.exists())
        return 0;
    int added = 0;
    // Sorted by id, so adapters present at the same first start always get the same numbers.
    const QFileInfoList entries =
        ids.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Real folders are no devices, but links are kept whatever they lead to.
        if (entry.isDir() && !entry.isSymLink())
            continue;
        const QString id = QDir::cleanPath(entry.absoluteFilePath());
        // Adapters that already have a number keep it, so a second run over the same folder adds
        // nothing.
        if (numberOf(id) != 0)
            continue;
        const int n = firstFreeFrom(kFirstUsbNumber);
        // Stops at the first failure, as the next adapter would most likely meet the same full
        // range or folder error. Those linked so far stay and are counted.
        if (n == 0 || !assign(n, id))
            break;
        ++added;
    }
    return added;
}
