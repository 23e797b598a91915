/*
 * Enables a button, or disables it with a tooltip that says why.
 */
#include "main/widget_opener_button.h"

#include <QAbstractButton>

void ShowOpenerAvailable(QAbstractButton* button, bool available) {
    button->setEnabled(available);
    button->setToolTip(available ? QString() : QStringLiteral("Not available in this version"));
}
