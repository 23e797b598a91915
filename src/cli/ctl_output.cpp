/*
 * Writes a run's results to one stream and its progress, warnings and errors to another, and ends
 * a failed JSON run with an error object. Messages for the error stream first close a step line
 * still open on the terminal, which stepShown_ tracks. Errors are also collected as they are
 * shown; finish() reads them and the port from setPort(), so it has to come last.
 */
#include "cli/ctl_output.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <algorithm>

#include <unistd.h>

QString CtlExitCodesText() {
    return QStringLiteral("Exit codes:\n"
                          "  0  success\n"
                          "  1  the meter failed: no meter found, its port in use, no reply, a value\n"
                          "     it did not keep, a Fail verdict, a difference found, a record\n"
                          "     that does not match its chain\n"
                          "  2  the command line was not understood\n"
                          "  3  a file could not be read or written, or is not what the command\n"
                          "     takes (not a backup file, a folder), or the records store could\n"
                          "     not be opened or read\n");
}

void CtlOutput::setPort(const QString& port, const QString& device) {
    port_ = port;
    device_ = device;
}

// Port and device go into a copy, replacing such keys if the given object has them. With JSON the
// text is not used; without it an empty text prints nothing.
void CtlOutput::result(const QJsonObject& given, const QString& text) {
    QJsonObject object = given;
    if (!port_.isEmpty()) {
        object.insert(QStringLiteral("port"), port_);
        object.insert(QStringLiteral("device"), device_);
    }
    if (json_)
        write(out_, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n');
    else if (!text.isEmpty())
        write(out_, text.endsWith(u'\n') ? text : text + u'\n');
    // Each result is out before the next wait for the meter, so a pipe to another program sees it at once.
    std::fflush(out_);
}

namespace {

// The program's messages break their lines the Windows way, some with a lone CR; a terminal wants LF.
QString TerminalLines(QString text) {
    // The pair goes first; the other way round "\r\n" would end up as two line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

void CtlOutput::progress(const QString& text) {
    if (quiet_)
        return;
    endStep();
    write(err_, TerminalLines(text) + u'\n');
}

void CtlOutput::endStep() {
    if (stepShown_)
        write(err_, QStringLiteral("\n"));
    stepShown_ = false;
}

void CtlOutput::step(const QString& text, int index, int count) {
    if (quiet_ || count <= 0)
        return;
    const QString line = QStringLiteral("[%1/%2] ").arg(index + 1).arg(count) + text;
    const bool last = index + 1 >= count;
    if (::isatty(::fileno(err_)) == 1) {
        // Back to the start of the line and the rest of it cleared.
        write(err_, QStringLiteral("\r") + line + QStringLiteral("\x1b[K") +
                        (last ? QStringLiteral("\n") : QString()));
        // A step line in progress has no line break, so a buffered stream could hold it back until
        // later; flushing shows it while the step is still running.
        std::fflush(err_);
        stepShown_ = !last;
        return;
    }
    // With 50 steps a tenth is 5, so steps 1, 5, 10 and so on to 50 are written. With 7 the
    // division gives 0, and max() makes it 1, which writes each step and keeps the remainder below
    // from dividing by zero.
    const int tenth = std::max(1, count / 10);
    if (index == 0 || last || (index + 1) % tenth == 0)
        write(err_, line + u'\n');
}

void CtlOutput::warning(const QString& text) {
    endStep();
    write(err_,
          QCoreApplication::applicationName() + QStringLiteral(": warning: ") + TerminalLines(text) + u'\n');
}

void CtlOutput::error(const QString& text) {
    endStep();
    errors_ << TerminalLines(text);
    write(err_, QCoreApplication::applicationName() + QStringLiteral(": ") + errors_.last() + u'\n');
}

void CtlOutput::finish(CtlExit exit) {
    endStep();
    if (!json_ || exit == CtlExit::Ok)
        return;
    // A failure without words of its own (a difference found, a Fail verdict) has its result already.
    if (errors_.isEmpty())
        return;
    // Several errors are joined by line breaks, which JSON escapes, so the object still takes one
    // line.
    QJsonObject object{{QStringLiteral("error"), errors_.join(u'\n')}, {QStringLiteral("exit"), int(exit)}};
    if (!port_.isEmpty()) {
        object.insert(QStringLiteral("port"), port_);
        object.insert(QStringLiteral("device"), device_);
    }
    write(out_, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n');
    std::fflush(out_);
}

void CtlOutput::print(const QString& text) {
    write(out_, text);
    std::fflush(out_);
}

void CtlOutput::write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}
