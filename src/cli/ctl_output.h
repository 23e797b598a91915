#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdio>

// What a run of the tool ends with, as a script reads it.
enum class CtlExit : int {
    Ok = 0,
    MeterFailed = 1, // no meter, no reply, a value that did not read back, a Fail verdict, a difference found
    Usage = 2,       // the command line was not understood
    FileFailed = 3,  // a file could not be read or written, or is not what the command takes
};

// The table of exit codes, for the tool's help and its manual page.
QString CtlExitCodesText();

// Where results, progress and errors go. Results go to standard output, as text or, with --json, as one
// JSON object per line; progress and errors go to standard error, so a script that reads the results
// never has to pick them out. With --json a run that fails ends with one more object on standard output,
// the error's: {"error": ..., "exit": ..., and the port and device when a meter's port was opened}.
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
    // So is a warning, which fails nothing: work done that left something to follow (records waiting).
    void warning(const QString& text);
    // Text for standard output whatever the mode (help).
    void print(const QString& text);

    // The port as the user knows it ("COM5", or the device path given with --port) and the device it
    // points to: every result from then on names them.
    void setPort(const QString& port, const QString& device);
    // The end of the run: with --json, the error object when it failed.
    void finish(CtlExit exit);

private:
    void write(std::FILE* stream, const QString& text);
    // A step line left on the terminal is ended before anything else is written below it.
    void endStep();

    std::FILE* out_;
    std::FILE* err_;
    bool json_;
    bool quiet_;
    bool stepShown_ = false; // a step line waits on the terminal for the next one or its end
    QString port_;
    QString device_;
    QStringList errors_; // as told, for the error object
};
