#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdio>

// What a run of the tool ends with, as a script reads it.
enum class CtlExit : int {
    Ok = 0,
    MeterFailed = 1, // no reply, a value that did not read back, a Fail verdict, a difference found
    Usage = 2,       // the command line was not understood
    FileFailed = 3,  // a file could not be read or written
};

// Where results, progress and errors go. Results go to standard output, as text or, with --json, as one
// JSON object per line; progress and errors go to standard error, so a script that reads the results
// never has to pick them out.
class CtlOutput {
public:
    CtlOutput(std::FILE* out, std::FILE* err, bool json = false, bool quiet = false)
        : out_(out), err_(err), json_(json), quiet_(quiet) {}

    bool json() const { return json_; }
    bool quiet() const { return quiet_; }
    void setJson(bool json) { json_ = json; }
    void setQuiet(bool quiet) { quiet_ = quiet; }

    // One result: the object on a line of its own with --json, the text (lines as given) otherwise.
    void result(const QJsonObject& object, const QString& text);
    // Progress of long work and notes; --quiet drops them.
    void progress(const QString& text);
    // Step index (from 0) of count of long work: on a terminal one line that follows the work; into a
    // file or a pipe a line at every tenth of the way, so a log of a script stays short.
    void step(const QString& text, int index, int count);
    // An error is always shown, prefixed with the tool's name.
    void error(const QString& text);
    // Text for standard output whatever the mode (help).
    void print(const QString& text);

private:
    void write(std::FILE* stream, const QString& text);
    // A step line left on the terminal is ended before anything else is written below it.
    void endStep();

    std::FILE* out_;
    std::FILE* err_;
    bool json_;
    bool quiet_;
    bool stepShown_ = false; // a step line waits on the terminal for the next one or its end
};
