#pragma once

#include <QString>

#include <optional>

// The rules of the file name dialog that need no window, in the platform's terms: a complete path is an
// absolute one (on Windows one with a drive letter or a network path).

// The folder shown, a separator and the text typed, the first doubled separator made one (as after a drive
// root); a complete path typed replaces the folder.
QString JoinDialogPath(const QString& folder, const QString& typed);

// The path that OK gives: JoinDialogPath, or nothing when that is not a complete path of a file (relative,
// or ending in a separator).
std::optional<QString> FileDialogPath(const QString& folder, const QString& typed);

// A proposed path cut at its last separator: the folder with that separator, and the name after it. A
// text without a separator is all name.
struct ProposedPath {
    QString folder;
    QString name;
};
ProposedPath SplitProposedPath(const QString& proposed);
