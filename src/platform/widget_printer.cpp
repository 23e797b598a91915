/*
 * Prints one image with lines of text below it on a single page. Both print methods only set up a
 * QPrinter, for the default printer or for a PDF file, and leave the drawing to PrintPage. An
 * empty text returned means success, any other is the message for the user.
 */
#include "platform/widget_printer.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

QString PrintPage(QPrinter& printer, const QImage& image, const QStringList& lines, const QString& jobName) {
    printer.setDocName(jobName);
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("The printer could not start the page.");
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal lineHeight = painter.fontMetrics().lineSpacing();
    const qreal textHeight = lineHeight * static_cast<qreal>(lines.size());
    // The image keeps its proportions and leaves room for the text below it.
    QSizeF size = image.size();
    // On a page of 1000 by 1400 with 4 lines of 50, the image gets 1000 by 1200: one of 500 by 300
    // grows to 1000 by 600, and the first baseline lies at 650. The floor of 1.0 keeps the height
    // positive when the text alone fills the page.
    size.scale(QSizeF(page.width(), std::max<qreal>(page.height() - textHeight, 1.0)), Qt::KeepAspectRatio);
    const QRectF target(0, 0, size.width(), size.height());
    painter.drawImage(target, image);
    qreal y = target.bottom() + lineHeight;
    for (const QString& line : lines) {
        painter.drawText(QPointF(0, y), line);
        y += lineHeight;
    }
    return painter.end() ? QString() : QStringLiteral("The printer did not finish the page.");
}

} // namespace

QString DefaultPrinter::print(const QImage& image, const QStringList& lines, const QString& jobName) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return QStringLiteral("No printer is set up on this computer. Add a printer in the system's settings "
                              "and try again.");
    QPrinter printer(info, QPrinter::HighResolution);
    return PrintPage(printer, image, lines, jobName);
}

QString PdfFilePrinter::print(const QImage& image, const QStringList& lines, const QString& jobName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path_);
    return PrintPage(printer, image, lines, jobName);
}
