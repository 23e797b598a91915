#pragma once

#include <QString>

class Prompter;

enum FolderResult : int {
    FolderOk = 0,            // the folder exists, already or after creation
    FolderRelative = 1,      // the path is relative (an empty text too)
    FolderNoDrive = 2,       // Windows only: neither a drive nor a network path
    FolderCreateFailed = 3,  // a level could not be created (no permission, a file in the way)
    FolderLooksLikeFile = 4, // the last part has a "." in it
    FolderInvalidName = 5,   // the path cannot even be looked up (a NUL, a name too long)
};

// Makes sure an absolute folder exists, creating the missing levels one by one; returns a FolderResult.
// Levels created before a failing one are left in place.
[[nodiscard]] int CreateFolderPath(const QString& folder);

// The folder part of a path, up to and including its last separator; empty when there is none.
QString FolderOf(const QString& path);

// Asks whether to create a folder that does not exist and creates it; a failure is told with its
// FolderResult code. True when the folder is there afterwards.
bool OfferToCreateFolder(const QString& folder, Prompter& prompter);

// Makes sure the folder of filePath exists (offering to create it) and that a file can be written and
// deleted there; tells the user what went wrong and returns false otherwise. The folder is the text up to
// the last separator; a name without one has no folder and counts as one that does not exist.
bool CheckFolderForFile(const QString& filePath, Prompter& prompter);

// As the write test of CheckFolderForFile, without a word to the user and without creating the folder.
// A name without a separator has no folder to test and gives false.
bool TestFolderWritable(const QString& filePath);
