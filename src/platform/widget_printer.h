#pragma once

#include "platform/printer.h"

#include <utility>

// The system's default printer; with none set up it says so instead of printing.
class DefaultPrinter : public Printer {
public:
    QString print(const QImage& image, const QStringList& lines, const QString& jobName) override;
};

// Prints into a PDF file, overwriting it.
class PdfFilePrinter : public Printer {
public:
    explicit PdfFilePrinter(QString path) : path_(std::move(path)) {}
    QString print(const QImage& image, const QStringList& lines, const QString& jobName) override;

private:
    QString path_;
};
