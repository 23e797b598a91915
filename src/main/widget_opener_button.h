#pragma once

class QAbstractButton;

// A button whose window is not part of this build stays disabled and says why.
void ShowOpenerAvailable(QAbstractButton* button, bool available);
