#pragma once

class QAbstractButton;
class QAbstractScrollArea;
class QTableWidget;
class QWidget;

// Escape in the window does what its Exit button does (the window's own way out, waiting for work in hand
// where it does); nothing when the button is disabled.
void CloseWithEscape(QWidget* window, QAbstractButton* exit);
// For a window without Exit: Escape closes it as its title bar's close button does.
void CloseWithEscape(QWidget* window);

// A list, a grid or a text one reads draws no frame of its own when it has the focus (an empty one shows
// nothing at all): it gets one in the selection's colour, so a keyboard user sees where Tab went.
void ShowFocusFrame(QAbstractScrollArea* view);

// Enter and Space on the grid's current cell do what a click on it does (the grid's cellClicked).
void ClickCellsWithKeys(QTableWidget* grid);
