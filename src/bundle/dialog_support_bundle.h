#pragma once

#include <QString>

struct AppContext;
class QWidget;

// The main window's "Save support bundle..." button: asks where, gathers the bundle with its progress in
// sight (the configuration takes a few seconds to read), writes it and says what became of it.
void SaveSupportBundle(AppContext& context, QWidget* parent, const QString& settingsPath);
