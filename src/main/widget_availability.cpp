/*
 * Enables a control, or disables it and puts the reason in its tooltip.
 */
#include "main/widget_availability.h"

#include <QWidget>

void ShowAvailable(QWidget* control, bool available) {
    control->setEnabled(available);
    control->setToolTip(available ? QString() : QStringLiteral("Not available in this version"));
}
