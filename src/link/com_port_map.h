#pragma once

#include <QList>
#include <QString>

// COM port numbers on a system that has none: a folder of links named COM1 to COM255, each pointing at
// a serial device. A USB serial adapter seen for the first time gets the lowest free number from 3 up,
// recorded by its stable device id, so a meter keeps its number across restarts.
class ComPortMap {
public:
    static constexpr int kMaxPort = 255;
    static constexpr int kFirstUsbNumber = 3;

    // What is under a number: nothing, a device that can be opened, or a link whose device has gone (an
    // adapter unplugged) and which keeps its number for when it comes back.
    enum class Presence { Unmapped, Present, DeviceMissing };

    // adapterIdFolder holds the stable ids of the attached USB serial adapters.
    explicit ComPortMap(QString folder, QString adapterIdFolder = QStringLiteral("/dev/serial/by-id"));

    // Q7300_PORT_DIR when set, otherwise "ports" beside the settings file (of the program named, by
    // default the one running).
    static QString defaultFolder();
    static QString defaultFolder(const QString& settingsFolder);

    QString folder() const { return folder_; }
    QString adapterIdFolder() const { return adapterIdFolder_; }
    // The path to open for COM n (the link itself); empty when n is out of range.
    QString linkPath(int comNumber) const;
    // Where COM n points, or an empty text when nothing is mapped under n.
    QString devicePath(int comNumber) const;
    bool isMapped(int comNumber) const;
    Presence presence(int comNumber) const;
    // The number under which a device is mapped, or 0.
    int numberOf(const QString& devicePath) const;
    QList<int> mappedNumbers() const;
    int firstFreeFrom(int start) const;

    bool assign(int comNumber, const QString& devicePath, QString* error = nullptr);
    void remove(int comNumber);

    // Gives every device in byIdFolder (stable USB serial ids) that has no number yet the lowest free
    // number from 3 up; returns how many were added.
    int adoptNewDevices(const QString& byIdFolder);
    // The same for the adapters attached now.
    int adoptNewDevices() { return adoptNewDevices(adapterIdFolder_); }

private:
    QString folder_;
    QString adapterIdFolder_;
};
