#pragma once

class QWidget;

// A control whose window or action is not part of this build stays disabled and says why.
void ShowAvailable(QWidget* control, bool available);
