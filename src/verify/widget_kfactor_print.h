#pragma once

#include "verify/kfactor_curve.h"

#include <QImage>

// The curve's printout as one page image: the title "K Factor Data Curve" and below it the grid with its
// header row and the 20 points, placed as on a letter-size sheet, so the printer's scaling to the page
// width keeps the proportions of the page.
QImage CurvePrintImage(const CurveTable& table);
