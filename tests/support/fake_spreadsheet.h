/*
 * Keeps workbooks in a map by handle and logs calls as strings, so a test can check both what was
 * written and in which order. openWorkbook() and addWorkbook() issue the handle that later writes,
 * saves and closes look up; an empty returned string means success, any other is the error. A host
 * receives a Proxy from factoryFor(), so it can destroy its app while calls, books and quitCalled
 * stay readable in the test's own object. Nothing here locks, so a test whose host works on
 * another thread must wait for it before reading these fields.
 */
#pragma once

#include "platform/spreadsheet_app.h"
#include "platform/spreadsheet_host.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

// A spreadsheet program in memory: it keeps what was written, fails where a test says, and writes its
// PDF and workbook files as plain text (the cells, one "C9=text" per line) so a test can read them.
class FakeSpreadsheet : public SpreadsheetApp {
public:
    struct Book {
        QString path; // the file it was opened from; empty for an added one
        QStringList sheets;
        // Both maps sort by text, which fixes the order of lines in the files: "A10" comes before
        // "A2".
        QMap<QString, QMap<QString, QVariant>> cells; // sheet → cell → value
        bool open = true;
    };

    // What goes wrong, by the call's name.
    QString startError, openError, exportError, saveError;
    QString failingCell; // writing this cell fails
    // Copied into each book as it is opened, so a change affects later opens only.
    QStringList sheetsOfOpenedFiles{QStringLiteral("Zero DRIFT-SCAN certificate")};

    // Called after "start" is logged and before startError is read, so the hook may still set the
    // outcome.
    std::function<void()> onStart; // runs inside start(), as a slow office start would let it
    std::function<void()> onSave;  // runs inside saveAs(), on the caller's thread

    QStringList calls;
    QMap<Workbook, Book> books;
    bool quitCalled = false;

    QString start() override {
        calls << QStringLiteral("start");
        if (onStart)
            onStart();
        return startError;
    }
    QString openWorkbook(const QString& path, Workbook& workbook) override {
        calls << QStringLiteral("open ") + path;
        // The attempt is already in calls, but workbook keeps its old value and no book is
        // created.
        if (!openError.isEmpty())
            return openError;
        workbook = nextHandle_++;
        // The path is only recorded, no file is read: the book starts with the scripted sheets and
        // no cells.
        books[workbook] = Book{path, sheetsOfOpenedFiles, {}, true};
        return QString();
    }
    QString addWorkbook(Workbook& workbook) override {
        calls << QStringLiteral("add");
        workbook = nextHandle_++;
        books[workbook] = Book{QString(), {QStringLiteral("Sheet1")}, {}, true};
        return QString();
    }
    QString findSheet(Workbook workbook, const QString& sheet) override {
        // A closed or unknown handle gets the same error as a missing sheet. The book() test runs
        // first, so operator[] never inserts an empty book here.
        return book(workbook) && books[workbook].sheets.contains(sheet) ? QString()
                                                                        : QStringLiteral("no such sheet");
    }
    QString writeRows(Workbook workbook, const QString& sheet, const QString& topLeft,
                      const QList<SheetRow>& rows) override {
        calls << QStringLiteral("write ") + topLeft;
        // An empty sheet name becomes the book's first sheet before the lookup, so the cells are
        // stored under the real name and writtenCells() can find them by it.
        const QString name = sheetName(workbook, sheet);
        if (!book(workbook) || !findSheet(workbook, name).isEmpty())
            return QStringLiteral("no such sheet");
        // Compared with the block's top-left cell: with failingCell "C9", a block starting at C9
        // is refused and one starting at B9 is not. A refused block stores nothing.
        if (topLeft == failingCell)
            return QStringLiteral("the cell is protected");
        // Rows may differ in length. Rows {1, 2} and {3} written at "B2" start from column 1, row
        // 2 and fill B2, C2 and B3; cells outside the block keep their values.
        const auto [column, row] = cellPosition(topLeft);
        for (qsizetype r = 0; r < rows.size(); ++r)
            for (qsizetype c = 0; c < rows[r].size(); ++c)
                books[workbook].cells[name][cellName(column + int(c), row + int(r))] = rows[r][c];
        return QString();
    }
    QString readRows(Workbook, const QString&, const QString&, QList<SheetRow>&) override {
        return QStringLiteral("not kept by the fake");
    }
    QString setNumberFormat(Workbook, const QString&, const QString& range, const QString& format) override {
        // The layout calls, from here to fitText(), only log their arguments: they check neither
        // handle nor sheet, and they change nothing in the book.
        calls << QStringLiteral("format ") + range + u' ' + format;
        return {};
    }
    QString centre(Workbook, const QString&, const QString& range) override {
        calls << QStringLiteral("centre ") + range;
        return {};
    }
    QString setColumnWidth(Workbook, const QString&, int column, double characters) override {
        calls << QStringLiteral("width %1 %2").arg(column).arg(characters);
        return {};
    }
    QString fitText(Workbook, const QString&, const QString& cell, double heightLimitMm) override {
        calls << QStringLiteral("fit %1 %2").arg(cell).arg(heightLimitMm);
        return {};
    }
    QString saveAs(Workbook workbook, const QString& path) override {
        // Logged first, then the hook, then saveError: the hook can still make this save fail, and
        // a failing save leaves the file at path untouched.
        calls << QStringLiteral("save ") + path;
        if (onSave)
            onSave();
        return saveError.isEmpty() ? writeCells(workbook, path) : saveError;
    }
    QString exportPdf(Workbook workbook, const QString& sheet, const QString& range,
                      const QString& path) override {
        calls << QStringLiteral("export ") + sheet + u' ' + range + u' ' + path;
        // Sheet and range go into the log only; the file gets the cells of all the book's sheets,
        // just as saveAs() writes them.
        return exportError.isEmpty() ? writeCells(workbook, path) : exportError;
    }
    QString close(Workbook workbook) override {
        calls << QStringLiteral("close");
        if (!book(workbook))
            return QStringLiteral("no such workbook");
        // The book stays in the map with its cells, so a test can inspect it after closing. A
        // second close of the same handle returns an error.
        books[workbook].open = false;
        return QString();
    }
    // Leaves the books as they are, so openBooks() afterwards still counts those nobody closed.
    void quit() override { quitCalled = true; }

    int openBooks() const {
        int n = 0;
        for (const Book& b : books)
            n += b.open ? 1 : 0;
        return n;
    }
    // The cells of the one workbook opened from a file.
    QMap<QString, QVariant> writtenCells(const QString& sheet) const {
        // Goes by handle, so with several opened files the earliest opened one answers. Closed
        // books count too, and an empty sheet name is not resolved to the first sheet here.
        for (const Book& b : books)
            if (!b.path.isEmpty())
                return b.cells.value(sheet);
        return {};
    }

    // A cell's value as the fake's files keep it: dates in ISO form, numbers with a point.
    static QString CellText(const QVariant& value) {
        // Qt::ISODate leaves out milliseconds, so times that differ only by those give the same
        // text.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(Qt::ISODate);
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as "0.3", and an
        // int 3 as "3". QString::number() ignores the locale, so the output is the same on every
        // machine.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    }

    // A host that hands out this fake, which the test keeps owning.
    static SpreadsheetHost::Factory factoryFor(FakeSpreadsheet& fake) {
        // Captured by reference: the fake must outlive the factory and each app made from it.
        // Repeated calls make new proxies onto the same fake, so its log and books carry over.
        return [&fake](QString&) -> std::unique_ptr<SpreadsheetApp> { return std::make_unique<Proxy>(fake); };
    }
    // A host whose office is not there.
    static SpreadsheetHost::Factory missing(const QString& why) {
        return [why](QString& error) -> std::unique_ptr<SpreadsheetApp> {
            error = why;
            return nullptr;
        };
    }

    static QString cellName(int column, int row) {
        QString name;
        // Column letters have no zero digit, hence the c - 1 in both steps. Column 25 gives c = 26
        // and "Z"; column 27 gives c = 28, first "B", then c = 1 and "A" in front, so "AB".
        for (int c = column + 1; c > 0; c = (c - 1) / 26)
            name.prepend(QChar(u'A' + (c - 1) % 26));
        return name + QString::number(row);
    }

private:
    // contains() is tested first; closed books are still in the map, so the open flag decides
    // between them.
    bool book(Workbook workbook) const { return books.contains(workbook) && books[workbook].open; }
    QString sheetName(Workbook workbook, const QString& sheet) const {
        return sheet.isEmpty() && books.contains(workbook) && !books[workbook].sheets.isEmpty()
                   ? books[workbook].sheets.first()
                   : sheet;
    }
    // "C9" as column 2 (from 0) and row 9.
    static std::pair<int, int> cellPosition(const QString& cell) {
        int column = 0;
        qsizetype i = 0;
        for (; i < cell.size() && cell[i].isLetter(); ++i)
            column = column * 26 + (cell[i].toUpper().unicode() - u'A' + 1);
        return {column - 1, cell.mid(i).toInt()};
    }
    QString writeCells(Workbook workbook, const QString& path) {
        QFile file(path);
        // The handle is checked before the file is opened, since Truncate would otherwise empty an
        // existing file for a closed workbook.
        if (!book(workbook) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write ") + path;
        // Sheets follow one another in name order without a heading, so the same cell on two
        // sheets gives two lines with the same key.
        for (const auto& sheet : books[workbook].cells)
            for (auto c = sheet.begin(); c != sheet.end(); ++c)
                file.write((c.key() + u'=' + CellText(c.value()) + u'\n').toUtf8());
        return QString();
    }

    // The host owns what it is given; the test keeps the fake itself.
    class Proxy : public SpreadsheetApp {
    public:
        // Holds nothing but the reference; destroying a proxy neither quits the fake nor closes
        // its books.
        explicit Proxy(FakeSpreadsheet& fake) : f_(fake) {}
        QString start() override { return f_.start(); }
        QString openWorkbook(const QString& p, Workbook& w) override { return f_.openWorkbook(p, w); }
        QString addWorkbook(Workbook& w) override { return f_.addWorkbook(w); }
        QString findSheet(Workbook w, const QString& s) override { return f_.findSheet(w, s); }
        QString writeRows(Workbook w, const QString& s, const QString& t, const QList<SheetRow>& r) override {
            return f_.writeRows(w, s, t, r);
        }
        QString readRows(Workbook w, const QString& s, const QString& r, QList<SheetRow>& out) override {
            return f_.readRows(w, s, r, out);
        }
        QString setNumberFormat(Workbook w, const QString& s, const QString& r, const QString& f) override {
            return f_.setNumberFormat(w, s, r, f);
        }
        QString centre(Workbook w, const QString& s, const QString& r) override { return f_.centre(w, s, r); }
        QString setColumnWidth(Workbook w, const QString& s, int c, double n) override {
            return f_.setColumnWidth(w, s, c, n);
        }
        QString fitText(Workbook w, const QString& s, const QString& c, double h) override {
            return f_.fitText(w, s, c, h);
        }
        QString saveAs(Workbook w, const QString& p) override { return f_.saveAs(w, p); }
        QString exportPdf(Workbook w, const QString& s, const QString& r, const QString& p) override {
            return f_.exportPdf(w, s, r, p);
        }
        QString close(Workbook w) override { return f_.close(w); }
        void quit() override { f_.quit(); }

    private:
        FakeSpreadsheet& f_;
    };

    // Counts up from 1 and is never reset, so a closed book's handle is not given out again and 0
    // matches no book.
    Workbook nextHandle_ = 1;
};
