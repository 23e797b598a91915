/*
 * Paints a curve table into one white page image, title first, then the shaded header row, the
 * grid lines and last the texts. All positions are given in 96 dpi pixels, and the painter's scale
 * turns them into image pixels. The order matters, since each step paints over the one before.
 */
#include "verify/widget_kfactor_print.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

// Places on the page in pixels at 96 dpi (15 twips each): the page's width, the title's line and column,
// the grid's corner, the columns' width and the rows' height.
constexpr int kPageWidth = 816;
constexpr int kTitleTop = 160;
constexpr int kTitleColumns = 20;
constexpr int kGridLeft = 67;     // 1000 twips
constexpr int kGridTop = 333;     // 5000 twips
constexpr int kColumnWidth = 167; // 2500 twips
constexpr int kRowHeight = 22;
constexpr int kBottomMargin = 67;
// Drawn at this multiple of 96 dpi, so the printed text is sharp.
constexpr int kScale = 3;

} // namespace

QImage CurvePrintImage(const CurveTable& table) {
    // One row more than the points, for the header: with 20 points the height is 333 + 21 * 22 +
    // 67 = 862, so the image is 2448 by 2586 pixels.
    const int rows = kCurvePoints + 1;
    const int height = kGridTop + rows * kRowHeight + kBottomMargin;
    QImage image(kPageWidth * kScale, height * kScale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(kScale, kScale);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    // Measured in unscaled pixels, the same units as the cell boxes, so the elided widths fit
    // them.
    const QFontMetrics metrics(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline at a point, so the ascent is added to make kTitleTop the top of
    // the text.
    painter.drawText(QPoint(kTitleColumns * metrics.averageCharWidth(), kTitleTop + metrics.ascent()),
                     QStringLiteral("K Factor Data Curve"));

    const QRect header(kGridLeft, kGridTop, kCurveColumns * kColumnWidth, kRowHeight);
    painter.fillRect(header, QColor(0xE0, 0xE0, 0xE0));
    // Width 0 is a cosmetic pen: one image pixel wide whatever the painter's scale.
    painter.setPen(QPen(Qt::gray, 0));
    for (int r = 0; r <= rows; ++r)
        painter.drawLine(kGridLeft, kGridTop + r * kRowHeight, header.right() + 1, kGridTop + r * kRowHeight);
    for (int c = 0; c <= kCurveColumns; ++c)
        painter.drawLine(kGridLeft + c * kColumnWidth, kGridTop, kGridLeft + c * kColumnWidth,
                         kGridTop + rows * kRowHeight);

    painter.setPen(Qt::black);
    // Leaves 3 pixels free on either side, 161 of the 167, so text stays off the grid lines.
    auto cell = [&](int row, int column, const QString& text) {
        const QRect box(kGridLeft + column * kColumnWidth + 3, kGridTop + row * kRowHeight, kColumnWidth - 6,
                        kRowHeight);
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(text, Qt::ElideRight, box.width()));
    };
    for (int c = 0; c < kCurveColumns; ++c)
        cell(0, c, table.header[static_cast<size_t>(c)]);
    for (int r = 0; r < kCurvePoints; ++r)
        for (int c = 0; c < kCurveColumns; ++c)
            cell(r + 1, c, table.cells[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    return image;
}
