#pragma once

// Mends what Qt's own accessible interfaces get wrong, so a screen reader (any AT-SPI client) cannot bring
// the program down: installed once, after the application object is made and before any window.
void InstallAccessibilityRepairs();
