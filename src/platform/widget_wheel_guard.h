#pragma once

class QComboBox;

// A turn of the mouse wheel over a closed list scrolls the window it sits in, and never picks an entry:
// in a window where a pick writes to the meter, a technician scrolling the window would otherwise change
// the meter without noticing. The open list, a click and the keyboard pick as before.
void KeepWheelOffClosedList(QComboBox* list);
