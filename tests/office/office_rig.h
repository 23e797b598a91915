#pragma once

// The real LibreOffice module, loaded the way the program loads it, and a look at the office processes
// it starts.
#include "platform/spreadsheet_host.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <memory>
#include <sys/types.h>
#include <unistd.h>

inline std::unique_ptr<SpreadsheetApp> MakeOffice(QString& error) {
    return OfficeModuleFactory({QStringLiteral(Q7300_OFFICE_MODULE_DIR)})(error);
}

struct OfficeChild {
    pid_t pid = 0;
    // As /proc shows it: 'Z' once it has ended and waits to be reaped.
    char state = '?';
};

// The soffice.bin processes this test program started, ended ones not yet reaped included.
inline QList<OfficeChild> OfficeChildren() {
    QList<OfficeChild> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so the fields after it are found from
        // its closing parenthesis.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QByteArray name = line.mid(open + 1, close - open - 1);
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (name != "soffice.bin" || fields.size() < 2 || fields[1].toInt() != getpid())
            continue;
        children.append({pid, fields[0].isEmpty() ? '?' : fields[0][0]});
    }
    return children;
}

inline bool AllEnded(const QList<OfficeChild>& children) {
    for (const OfficeChild& child : children)
        if (child.state != 'Z')
            return false;
    return true;
}

// The command line of a process, one argument an entry.
inline QStringList CommandLine(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray& argument : file.readAll().split('\0'))
        if (!argument.isEmpty())
            arguments.append(QString::fromLocal8Bit(argument));
    return arguments;
}
