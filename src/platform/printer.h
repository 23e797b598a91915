#pragma once

#include <QString>
#include <QStringList>

class QImage;

// The printer a window prints on: the system's default one in the program, a PDF file in tests.
class Printer {
public:
    virtual ~Printer() = default;
    // Prints the image, scaled to the page's width, with the text lines below it. An empty text when the
    // page went to the printer; otherwise what went wrong, in words for the user.
    virtual QString print(const QImage& image, const QStringList& lines, const QString& jobName) = 0;
};
